#pragma once
// Mouse events and mouse pointers as forms and controls see them.

#include <QCursor>
#include <QPoint>

#include <cstdint>

class QMouseEvent;
class QWidget;

namespace platform {

// Button: 1 left, 2 right, 4 middle (for a move, the buttons held, OR-ed);
// Shift: 1 Shift, 2 Ctrl, 4 Alt; X and Y in pixels of the receiving widget.
struct MouseArgs {
    int16_t Button = 0;
    int16_t Shift = 0;
    float X = 0;
    float Y = 0;
};

MouseArgs MouseArgsFrom(const QMouseEvent& event);

// Which releases are clicks, as forms report them: a press and release over
// the widget is a click; the second press of a double click is reported as a
// double click in place of its press, and its release is no click.
class ClickSequence {
public:
    void Pressed() { releaseEndsDoubleClick_ = false; }
    void DoubleClicked() { releaseEndsDoubleClick_ = true; }
    bool ReleaseIsClick(const QWidget& widget, const QMouseEvent& release);

private:
    bool releaseEndsDoubleClick_ = false;
};

// The pointer shown over a form or a picture box. Custom shows the widget's
// own mouse icon (the default pointer while it has none).
enum class MousePointer : int16_t { Default = 0, Hourglass = 11, Custom = 99 };

void ApplyMousePointer(QWidget& widget, MousePointer pointer, const QCursor* mouseIcon);

// The mouse cursor's position on the screen, in pixels.
QPoint GetCursorPos();
void SetCursorPos(const QPoint& position);

} // namespace platform
