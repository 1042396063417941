#include "ui/window/FrontPanelKey.h"

#include "platform/forms/Accessible.h"

#include <QKeyEvent>
#include <QPainter>

namespace ui {
namespace {

using resources::UnitButton;

// Dashes of both colours, so that the mark shows on any part of the picture.
void DrawMark(QPainter& painter, const QRect& area)
{
    // The mark shrinks by one pixel at the top left and two at the bottom right, so the 2-pixel
    // pen stays inside the widget.
    const QRect mark = area.adjusted(1, 1, -2, -2);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(mark);
    painter.setPen(QPen(Qt::black, 2, Qt::DashLine));
    painter.drawRect(mark);
}

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

QString KeyName(UnitButton key)
{
    switch (key) {
    case UnitButton::VolumeDown:
        return QStringLiteral("Volume down");
    case UnitButton::VolumeUp:
        return QStringLiteral("Volume up");
    case UnitButton::ContrastDown:
        return QStringLiteral("Contrast down");
    case UnitButton::ContrastUp:
        return QStringLiteral("Contrast up");
    case UnitButton::PowerOff:
        return QStringLiteral("Power off");
    case UnitButton::Help:
        return QStringLiteral("Help");
    case UnitButton::CheckForUpdates:
        return QStringLiteral("Check for updates");
    }
    return QString();
}

FrontPanelKey::FrontPanelKey(UnitButton key, QWidget* picture) : QWidget(picture), key_(key)
{
    const resources::ButtonRect& r = resources::RectOf(key);
    // The key rectangle's right and bottom edges are inclusive, hence the +1: left 10 and right 19
    // give a width of 10.
    setGeometry(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::TabFocus);
    platform::ReadAsButton(*this, {[key] { return KeyName(key); }, [this] { Click(); }, {}});
}

void FrontPanelKey::paintEvent(QPaintEvent*)
{
    if (!markShown_)
        return;
    QPainter painter(this);
    DrawMark(painter, rect());
}

void FrontPanelKey::keyPressEvent(QKeyEvent* event)
{
    const bool space = event->key() == Qt::Key_Space;
    if (!space && !IsEnter(event->key())) {
        QWidget::keyPressEvent(event);
        return;
    }
    ShowMark(true);
    // A key held down presses once, as a mouse button held down does.
    if (event->isAutoRepeat() || held_)
        return;
    if (space) {
        held_ = true;
        emit Down(key_);
    } else {
        Click();
    }
}

void FrontPanelKey::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // Auto-repeat releases arrive between repeated presses while Space is still down, so only the
    // real release lets go.
    if (!event->isAutoRepeat())
        LetGo();
}

void FrontPanelKey::focusInEvent(QFocusEvent* event)
{
    // The window's activation puts the focus here too, where a mouse user
    // should see nothing.
    ShowMark(event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason);
}

void FrontPanelKey::focusOutEvent(QFocusEvent*)
{
    ShowMark(false);
    // Losing focus while Space is held sends the pending Up, so the picture does not keep the key
    // pressed.
    LetGo();
}

void FrontPanelKey::ShowMark(bool shown)
{
    if (markShown_ == shown)
        return;
    markShown_ = shown;
    update();
}

void FrontPanelKey::Click()
{
    emit Down(key_);
    emit Up(key_);
}

void FrontPanelKey::LetGo()
{
    if (!held_)
        return;
    held_ = false;
    emit Up(key_);
}

} // namespace ui
