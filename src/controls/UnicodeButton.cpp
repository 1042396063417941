/*
 * Draws and drives a push button of its own: paintEvent fills the face, draws a two-ring soft
 * edge, raised or sunken by pressed_, and the caption inside it. Mouse and Space input set
 * pressed_ and repaint at once, so the sunken look shows before the events that follow are
 * emitted. Caption properties and their saving come from CaptionedControl, to which this class
 * supplies its defaults and its immediate repaint. Focus changes toggle the dotted focus rectangle
 * and end a Space press in progress.
 */
#include "controls/UnicodeButton.h"

#include "controls/CaptionText.h"
#include "platform/forms/Accessible.h"
#include "platform/forms/Colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace controls {
namespace {

// System colour indices, with the top bit set, for the edge rings.
constexpr uint32_t kButtonShadow = 0x80000010;
constexpr uint32_t kButtonHighlight = 0x80000014;
constexpr uint32_t kDarkShadow = 0x80000015;
constexpr uint32_t kLight = 0x80000016;
constexpr int kBorder = 1; // the platform's window border, both ways
// Pixels the cursor moves each way on every mouse release, alternately down-right and up-left.
constexpr int kCursorShift = 3;

// Goes through TranslateColor, so an untranslatable colour reaches ToQRgb as -1.
QColor Drawn(uint32_t oleColor)
{
    return QColor::fromRgb(platform::ToQRgb(TranslateColor(oleColor)));
}

// One ring of an edge: top and left lines in one colour, bottom and right
// in the other.
void DrawRing(QPainter& painter, const QRect& r, uint32_t topLeft, uint32_t bottomRight)
{
    painter.setPen(Drawn(topLeft));
    // Top and left lines stop one pixel short, so the bottom and right lines own the bottom-left
    // and top-right corners.
    painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    painter.setPen(Drawn(bottomRight));
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

// The soft two-pixel 3-D edge of push buttons; returns the area inside it.
QRect DrawSoftEdge(QPainter& painter, QRect r, bool sunken)
{
    // Too small for one ring: nothing is drawn and an empty area is returned, which paintEvent
    // takes as nothing more to paint.
    if (r.width() < 2 || r.height() < 2)
        return QRect();
    if (sunken) {
        DrawRing(painter, r, kDarkShadow, kButtonHighlight);
        r.adjust(1, 1, -1, -1);
        DrawRing(painter, r, kButtonShadow, kLight);
    } else {
        DrawRing(painter, r, kButtonHighlight, kDarkShadow);
        r.adjust(1, 1, -1, -1);
        DrawRing(painter, r, kLight, kButtonShadow);
    }
    // Each ring takes one pixel per side; a 75x23 button leaves 71x19 inside both rings.
    return r.adjusted(1, 1, -1, -1);
}

void DrawFocusRect(QPainter& painter, const QRect& r)
{
    QPen pen(Drawn(kButtonText));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A stroked rectangle covers one pixel beyond its width and height, so it is shrunk by one to
    // stay inside r.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

} // namespace

UnicodeButton::UnicodeButton(QWidget* parent) : CaptionedControl(parent, 0, 0)
{
    // Strong focus takes the focus by Tab and by click, so Space and the focus rectangle apply.
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole rect first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // With no callback set, the button is not read as the default.
    platform::ReadAsButton(*this, {.Name = [this] { return CaptionAsRead(); },
                                   .Press = [this] { PerformClick(); },
                                   .IsDefault = [this] { return pressedByEnter_ && pressedByEnter_(); }});
}

void UnicodeButton::PerformClick()
{
    // A disabled button ignores clicks asked for without the mouse, including a screen reader's.
    if (isEnabled())
        emit Click();
}

void UnicodeButton::SetPressedByEnter(std::function<bool()> pressedByEnter)
{
    pressedByEnter_ = std::move(pressedByEnter);
}

void UnicodeButton::SetEnabled(bool enabled)
{
    setEnabled(enabled);
    Changed(QStringLiteral("Enabled"));
}

void UnicodeButton::InitProperties(const AmbientProperties& ambient)
{
    InitCaption(ambient);
    useMnemonic_ = true;
    setEnabled(true);
    update();
}

void UnicodeButton::ReadProperties(const PropertyBag& bag, const AmbientProperties& ambient)
{
    ReadCaption(bag, ambient);
    // A missing Enabled entry means enabled, matching WriteProperties, which stores it only when
    // false.
    setEnabled(bag.ReadProperty(QStringLiteral("Enabled"), true).toBool());
    update();
}

void UnicodeButton::WriteProperties(PropertyBag& bag) const
{
    WriteCaption(bag);
    bag.WriteProperty(QStringLiteral("Enabled"), isEnabled(), true);
}

void UnicodeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Drawn(kButtonFace));
    // pressed_ picks the sunken edge; r becomes the area inside it.
    QRect r = DrawSoftEdge(painter, rect(), pressed_);
    // Inside the edge, a one-pixel frame of button face is left around the coloured face.
    r.adjust(kBorder, kBorder, -kBorder, -kBorder);
    if (r.isEmpty())
        return;
    painter.fillRect(r, Drawn(backColor_));
    QRect textRect = r;
    // Example: on a 75x23 button the face is 69x17 at (3,3); pressed, the caption rectangle moves
    // to (4,4) and the clip and focus rectangle become 68x16 at (4,4).
    if (pressed_) {
        // The caption moves one whole border right and down, clipped where
        // the face ends.
        r.adjust(kBorder, kBorder, 0, 0);
        painter.setClipRect(r);
        textRect.translate(kBorder, kBorder);
    }
    // A disabled caption uses the system grey text colour instead of the fore colour.
    painter.setPen(Drawn(isEnabled() ? foreColor_ : kGrayText));
    DrawCaption(painter, textRect, caption_,
                CaptionFlags(verticalAlignment_, horizontalAlignment_, wordWrap_, useMnemonic_));
    if (hasFocus_)
        DrawFocusRect(painter, r);
}

void UnicodeButton::mousePressEvent(QMouseEvent* event)
{
    // Repainted at once, so the sunken edge shows before MouseDown handlers run.
    pressed_ = true;
    repaint();
    emit MouseDown(platform::MouseArgsFrom(*event));
}

void UnicodeButton::mouseReleaseEvent(QMouseEvent* event)
{
    pressed_ = false;
    repaint();
    // The cursor moves on every release, wherever it is released.
    ShiftCursor();
    emit MouseUp(platform::MouseArgsFrom(*event));
    // Click only when released over the button; the press ends either way.
    if (rect().contains(event->position().toPoint()))
        emit Click();
}

// A key held down repeats as further presses and releases; only the first
// press and the last release count.
void UnicodeButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space) {
        CaptionedControl::keyPressEvent(event);
        return;
    }
    // Auto-repeated presses, and a press while the mouse already holds the button, change nothing.
    if (!event->isAutoRepeat() && !pressed_) {
        spacePressed_ = true;
        pressed_ = true;
        repaint();
    }
}

void UnicodeButton::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space) {
        CaptionedControl::keyReleaseEvent(event);
        return;
    }
    // Repeats and the release of a Space pressed before this button had the focus are ignored.
    if (event->isAutoRepeat() || !spacePressed_)
        return;
    spacePressed_ = false;
    // A mouse release in between took the press and gave its own click.
    if (!pressed_)
        return;
    pressed_ = false;
    repaint();
    emit Click();
}

void UnicodeButton::focusInEvent(QFocusEvent*)
{
    hasFocus_ = true;
    repaint();
}

void UnicodeButton::focusOutEvent(QFocusEvent*)
{
    hasFocus_ = false;
    // Space's release goes to the new focus: the press ends without a click.
    if (std::exchange(spacePressed_, false))
        pressed_ = false;
    repaint();
}

UnicodeButton::CaptionDefaults UnicodeButton::Defaults() const
{
    // Centred both ways (1 and 4 are the centre codes), in the button face and button text
    // colours.
    return {.HorizontalAlignment = 1, .VerticalAlignment = 4, .BackColor = kButtonFace, .ForeColor = kButtonText};
}

void UnicodeButton::RepaintNow()
{
    // repaint paints before returning, unlike update.
    repaint();
}

void UnicodeButton::ShiftCursor()
{
    // Alternates: +3,+3 on one release and -3,-3 on the next, so the cursor is back in place after
    // every second release.
    const int step = cursorShifted_ ? -kCursorShift : kCursorShift;
    cursorShifted_ = !cursorShifted_;
    platform::SetCursorPos(platform::GetCursorPos() + QPoint(step, step));
}

} // namespace controls
