#pragma once
// The message window: a prompt above one row of buttons. A new window is
// made for every message; a click stores the button's 1-based index in
// Choice and hides the window, the close box unloads it with Choice 0.
//
// Keys: Tab and Shift+Tab move between the buttons; Enter presses the one
// with the focus, or the first when none has it; Escape presses the last.
// Every box the program shows lists its negative answer last ({Yes, No},
// {Retry, Cancel}), and a box of one button (Ok) has no other way out. A
// screen reader reads the window as an alert titled by its caption, with
// the prompt as its message.

#include "controls/PropertyBag.h"
#include "platform/forms/Form.h"

#include <QList>
#include <QSizeF>
#include <QStringList>

#include <cstdint>

namespace controls {

class BoxKeys;
class UnicodeButton;
class UnicodeLabel;

class frmVNXCustomMessage : public platform::Form {
    Q_OBJECT
public:
    // Designed sizes in twips.
    static constexpr QSizeF kPromptSize{3816, 2016};
    static constexpr QSizeF kButtonSize{1332, 372};
    static constexpr double kFontPoints = 10.8;

    explicit frmVNXCustomMessage(QWidget* parent = nullptr);

    int32_t Choice() const { return choice_; }
    void SetChoice(int32_t choice) { choice_ = choice; }

    // Loads the window, lays it out for the captions (left to right) and
    // centres it on the screen.
    void SetControls(const QString& prompt, const QString& title, const QStringList& buttonNames);

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void showEvent(QShowEvent* event) override;

private:
    // What the window tells the control of that name about itself.
    AmbientProperties Ambient(const QString& displayName) const;
    void cmdChoice_Click(int index);

    int32_t choice_ = 0;
    UnicodeLabel* lblPrompt_;
    // Element 0 is the hidden template the others are copied from.
    QList<UnicodeButton*> cmdChoice_;
    BoxKeys* keys_;
};

} // namespace controls
