#include "controls/VNXCustomMessage.h"

#include "app/Messages.h"
#include "controls/frmVNXCustomMessage.h"
#include "platform/forms/PlainMessage.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace controls {

VNXCustomMessage::VNXCustomMessage() : messageForm_(new frmVNXCustomMessage) {}

VNXCustomMessage::~VNXCustomMessage()
{
    ReleaseMessageForm();
}

int32_t VNXCustomMessage::ShowMsg(const QString& prompt, const std::optional<QString>& title,
                                  const QStringList& buttonNames)
{
    ReleaseMessageForm();
    messageForm_ = new frmVNXCustomMessage;
    // This call's own window: a message shown from a timer while this one
    // waits unloads it, and this call then answers 0.
    const QPointer<frmVNXCustomMessage> form = messageForm_;

    const QString titleText = title.value_or(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    const QStringList captions = buttonNames.isEmpty() ? QStringList{GetMessage(Msg::Ok)} : buttonNames;
    form->SetControls(prompt, titleText, captions);
    platform::Beep();
    form->ShowModal();
    return form && form->IsLoaded() ? form->Choice() : 0;
}

frmVNXCustomMessage* VNXCustomMessage::MessageForm() const
{
    return messageForm_;
}

void VNXCustomMessage::ReleaseMessageForm()
{
    if (!messageForm_)
        return;
    messageForm_->Unload();
    // Deleted once control is back in the event loop: a call still waiting
    // on this window is below us on the stack.
    messageForm_->deleteLater();
    messageForm_ = nullptr;
}

} // namespace controls
