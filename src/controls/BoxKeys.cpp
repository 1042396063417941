/*
 * Filters the key presses that reach a box of UnicodeButtons: Enter presses the focused listed
 * button or else an enabled default, and Cancel presses the escape button. Until SetButtons runs,
 * Enter and Escape press nothing.
 */
#include "controls/BoxKeys.h"

#include "controls/UnicodeButton.h"

#include <QKeyEvent>
#include <QWidget>

namespace controls {
namespace {

bool IsEnter(const QKeyEvent& key)
{
    const bool enterKey = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, which is masked off here; Shift, Ctrl or Alt with Enter
    // passes on.
    return enterKey && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

BoxKeys::BoxKeys(QWidget& box) : QObject(&box), box_(box)
{
    // A key a button leaves unused goes on to its window, and so past here.
    box.installEventFilter(this);
}

void BoxKeys::SetButtons(const QList<UnicodeButton*>& buttons, UnicodeButton* defaultButton,
                         UnicodeButton* escapeButton)
{
    buttons_.clear();
    for (UnicodeButton* button : buttons) {
        buttons_.append(button);
        button->SetPressedByEnter(
            [keys = QPointer<BoxKeys>(this), button] { return keys && keys->EnterPresses() == button; });
    }
    default_ = defaultButton;
    escape_ = escapeButton;
}

UnicodeButton* BoxKeys::EnterPresses() const
{
    for (const QPointer<UnicodeButton>& button : buttons_) {
        if (button && button == box_.focusWidget())
            return button;
    }
    return default_ && default_->isEnabled() ? default_.data() : nullptr;
}

bool BoxKeys::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    UnicodeButton* pressed = nullptr;
    if (IsEnter(key))
        pressed = EnterPresses();
    else if (key.matches(QKeySequence::Cancel))
        pressed = escape_;
    else
        return false;
    if (pressed && !key.isAutoRepeat())
        pressed->PerformClick();
    // Enter and Escape are consumed even when nothing is pressed or the key is a repeat.
    return true;
}

} // namespace controls
