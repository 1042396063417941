#pragma once
// The program's message box: beeps, shows a new message window modally and
// returns the 1-based index of the button clicked, or 0 when the window was
// closed. At most one message window is loaded at a time.

#include "app/UserInterface.h"

#include <QPointer>

namespace controls {

class frmVNXCustomMessage;

class VNXCustomMessage final : public CustomMessageBox {
public:
    VNXCustomMessage();
    ~VNXCustomMessage() override;

    VNXCustomMessage(const VNXCustomMessage&) = delete;
    VNXCustomMessage& operator=(const VNXCustomMessage&) = delete;

    int32_t ShowMsg(const QString& prompt, const std::optional<QString>& title,
                    const QStringList& buttonNames) override;

    // The window of the latest message (before the first, one never loaded).
    frmVNXCustomMessage* MessageForm() const;

private:
    void ReleaseMessageForm();

    QPointer<frmVNXCustomMessage> messageForm_;
};

} // namespace controls
