#pragma once
// Enter and Escape in a box of drawn buttons, taken as the platform's dialog
// boxes take them: Enter presses the button that has the focus, or the box's
// default button when none has it; Escape presses the box's way out. A
// disabled button is not pressed. Each button reads to a screen reader as
// the default exactly while Enter would press it. Tab and Shift+Tab move
// between the buttons as in any window.
//
// A key held down answers the box once: its repeats press nothing, so that
// they cannot answer the next box unseen.

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace controls {

class UnicodeButton;

class BoxKeys final : public QObject {
public:
    // Takes the keys that reach `box` and its buttons unused.
    explicit BoxKeys(QWidget& box);

    // The box's buttons; the default and the way out are among them (or
    // none).
    void SetButtons(const QList<UnicodeButton*>& buttons, UnicodeButton* defaultButton, UnicodeButton* escapeButton);

    // The button Enter presses now, if any.
    UnicodeButton* EnterPresses() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& box_;
    QList<QPointer<UnicodeButton>> buttons_;
    QPointer<UnicodeButton> default_;
    QPointer<UnicodeButton> escape_;
};

} // namespace controls
