/*
 * Turns Qt mouse events into the forms' MouseArgs and sets a widget's cursor from its MousePointer
 * and optional icon. ClickSequence keeps one flag between a press, a double click and a release,
 * and uses it to decide which releases count as clicks.
 */
#include "platform/forms/MouseInput.h"

#include <QMouseEvent>
#include <QWidget>

namespace platform {
namespace {

int16_t ButtonCode(Qt::MouseButtons buttons)
{
    int16_t code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

int16_t ShiftCode(Qt::KeyboardModifiers modifiers)
{
    int16_t code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

} // namespace

MouseArgs MouseArgsFrom(const QMouseEvent& event)
{
    // A move has no single changed button, so it reports every held button. A press or release
    // reports only the button that changed, so releasing left while right is held gives Button 1,
    // not 3.
    const bool moving = event.type() == QEvent::MouseMove;
    const QPointF pos = event.position();
    return MouseArgs{ButtonCode(moving ? event.buttons() : event.button()), ShiftCode(event.modifiers()),
                     static_cast<float>(pos.x()), static_cast<float>(pos.y())};
}

bool ClickSequence::ReleaseIsClick(const QWidget& widget, const QMouseEvent& release)
{
    // A release outside the widget, or the one that ends a double click, is no click. The flag is
    // cleared so the next release is judged afresh.
    const bool click = !releaseEndsDoubleClick_ && widget.rect().contains(release.position().toPoint());
    releaseEndsDoubleClick_ = false;
    return click;
}

void ApplyMousePointer(QWidget& widget, MousePointer pointer, const QCursor* mouseIcon)
{
    switch (pointer) {
    case MousePointer::Hourglass:
        widget.setCursor(Qt::WaitCursor);
        return;
    case MousePointer::Custom:
        if (mouseIcon) {
            widget.setCursor(*mouseIcon);
            return;
        }
        // Custom with no icon falls through to unsetCursor, as Default does.
        break;
    case MousePointer::Default:
        break;
    }
    widget.unsetCursor();
}

QPoint GetCursorPos()
{
    return QCursor::pos();
}

void SetCursorPos(const QPoint& position)
{
    QCursor::setPos(position);
}

} // namespace platform
