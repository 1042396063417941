#include "controls/UnicodeLabel.h"

#include "controls/CaptionText.h"
#include "platform/forms/Accessible.h"
#include "platform/forms/Colors.h"

#include <QMouseEvent>
#include <QPainter>

namespace controls {
namespace {

QRgb Drawn(uint32_t oleColor)
{
    return platform::ToQRgb(TranslateColor(oleColor));
}

// Every pixel of the picture that is not exactly the see-through colour.
QRegion OpaquePixels(const QImage& picture, QRgb seeThrough)
{
    QRegion opaque;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width();) {
            if (row[x] == seeThrough) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < picture.width() && row[x] != seeThrough)
                ++x;
            opaque += QRect(start, y, x - start, 1);
        }
    }
    return opaque;
}

// Marks `area` (in `widget`'s coordinates) for repainting on `widget` and on
// every child in it. Qt leaves opaque children out of a parent's update,
// and a child that lies beneath may be the only thing to draw there.
void UpdateWithChildren(QWidget& widget, const QRegion& area)
{
    widget.update(area);
    for (QObject* object : widget.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || !child->isVisible())
            continue;
        const QRegion inChild = area.translated(-child->pos()) & child->rect();
        if (!inChild.isEmpty())
            UpdateWithChildren(*child, inChild);
    }
}

// The area of `widget` its mask lets show.
QRegion ShownArea(const QWidget& widget)
{
    return widget.mask().isEmpty() ? QRegion(widget.rect()) : widget.mask() & widget.rect();
}

} // namespace

UnicodeLabel::UnicodeLabel(QWidget* parent) : CaptionedControl(parent, kButtonFace, kButtonText)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    platform::ReadAsText(*this, [this] { return CaptionAsRead(); });
}

void UnicodeLabel::SetCaption(const QString& caption)
{
    CaptionedControl::SetCaption(caption);
    emit Change();
}

int32_t UnicodeLabel::SetBorderStyle(int16_t style)
{
    if (style != 0 && style != 1)
        return kInvalidPropertyValue;
    borderStyle_ = style;
    Changed(QStringLiteral("BorderStyle"));
    return 0;
}

void UnicodeLabel::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    Repaint();
}

void UnicodeLabel::Refresh()
{
    Repaint();
}

QImage UnicodeLabel::RenderCaption() const
{
    const int border = BorderWidth();
    const QSize size(width() - 2 * border, height() - 2 * border);
    if (size.width() <= 0 || size.height() <= 0)
        return QImage();
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Drawn(backColor_));
    QPainter painter(&picture);
    painter.setFont(font());
    painter.setPen(QColor::fromRgb(Drawn(foreColor_)));
    DrawCaption(painter, picture.rect(), caption_,
                CaptionFlags(verticalAlignment_, horizontalAlignment_, wordWrap_, useMnemonic_));
    return picture;
}

void UnicodeLabel::InitProperties(const AmbientProperties& ambient)
{
    InitCaption(ambient);
    useMnemonic_ = false;
    transparent_ = false;
    Repaint();
}

void UnicodeLabel::ReadProperties(const PropertyBag& bag, const AmbientProperties& ambient)
{
    ReadCaption(bag, ambient);
    // Saved properties are taken as they stand; anything but 1 draws no frame.
    borderStyle_ = static_cast<int16_t>(bag.ReadProperty(QStringLiteral("BorderStyle"), 0).toInt());
    transparent_ = bag.ReadProperty(QStringLiteral("Transparent"), false).toBool();
    Repaint();
}

void UnicodeLabel::WriteProperties(PropertyBag& bag) const
{
    WriteCaption(bag);
    bag.WriteProperty(QStringLiteral("BorderStyle"), borderStyle_, int16_t{0});
    bag.WriteProperty(QStringLiteral("Transparent"), transparent_, false);
}

void UnicodeLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int border = BorderWidth();
    if (border > 0) {
        painter.setPen(QColor::fromRgb(Drawn(kWindowFrame)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QImage picture = RenderCaption();
    if (!picture.isNull())
        painter.drawImage(border, border, picture);
}

void UnicodeLabel::resizeEvent(QResizeEvent*)
{
    Repaint();
}

void UnicodeLabel::mousePressEvent(QMouseEvent* event)
{
    clicks_.Pressed();
    emit MouseDown(platform::MouseArgsFrom(*event));
}

void UnicodeLabel::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(platform::MouseArgsFrom(*event));
}

void UnicodeLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = clicks_.ReleaseIsClick(*this, *event);
    emit MouseUp(platform::MouseArgsFrom(*event));
    if (click)
        emit Click();
}

void UnicodeLabel::mouseDoubleClickEvent(QMouseEvent*)
{
    clicks_.DoubleClicked();
    emit DblClick();
}

void UnicodeLabel::Repaint()
{
    const QRegion wasShown = ShownArea(*this);
    if (transparent_) {
        // Pixels of exactly the background colour are see-through; the
        // frame, when there is one, stays.
        QRegion shown;
        const int border = BorderWidth();
        if (border > 0)
            shown = QRegion(rect()).subtracted(QRegion(rect().adjusted(border, border, -border, -border)));
        shown += OpaquePixels(RenderCaption(), Drawn(backColor_)).translated(border, border);
        // An empty mask would mean no mask at all: keep a region outside the
        // label so that nothing of it shows.
        setMask(shown.isEmpty() ? QRegion(-1, -1, 1, 1) : shown);
    } else {
        clearMask();
    }
    // What the old text covered and the new one does not shows the parent's
    // picture again, drawn in the same pass as the label.
    const QRegion uncovered = wasShown - ShownArea(*this);
    if (parentWidget() && isVisible() && !uncovered.isEmpty())
        UpdateWithChildren(*parentWidget(), uncovered.translated(pos()));
    repaint();
}

UnicodeLabel::CaptionDefaults UnicodeLabel::Defaults() const
{
    return {.BackColor = ambient_.BackColor, .ForeColor = ambient_.ForeColor};
}

void UnicodeLabel::RepaintNow()
{
    Repaint();
}

} // namespace controls
