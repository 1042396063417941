#pragma once
// The OK/Cancel dialog that confirms a flash. While it waits it runs the
// main window's poll routine once a second and enables Ok only while the
// unit is connected, so the user can switch the unit on and then confirm.
//
// One instance serves one confirmation: create it, Move it (which loads it
// and starts its timer), set the caption and lblDialog's caption, ShowModal,
// read Cancel, then Unload and delete it.
//
// Keys: Tab moves between the enabled buttons; Enter presses the one with
// the focus, or Ok when none has it and Ok is enabled; Escape presses
// Cancel. A screen reader reads it as a dialog with lblDialog's text as its
// message.

#include "platform/forms/Form.h"

#include <functional>

namespace controls {
class UnicodeButton;
class UnicodeLabel;
} // namespace controls

namespace platform {
class Timer;
}

namespace ui {

class frmLumivaneDialog : public platform::Form {
    Q_OBJECT
public:
    // Designed client area in twips.
    static constexpr QSizeF kClientSize{4956, 3276};
    static constexpr int32_t kCheckIntervalMs = 1000;

    // `poll` is the main window's poll routine, which keeps the connection
    // state current; it runs at every tick of tmrCheck.
    explicit frmLumivaneDialog(std::function<void()> poll, QWidget* parent = nullptr);

    // True when the dialog was left with Cancel or closed by its window's
    // close control; False after Ok, and before the dialog was left.
    bool Cancel() const { return cancel_; }

    controls::UnicodeLabel& lblDialog() { return *lblDialog_; }

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void cmdCancel_Click();
    void cmdOk_Click();
    void tmrCheck_Timer();

    std::function<void()> poll_;
    bool cancel_ = false;
    controls::UnicodeLabel* lblDialog_;
    controls::UnicodeButton* cmdCancel_;
    controls::UnicodeButton* cmdOk_;
    platform::Timer* tmrCheck_;
};

} // namespace ui
