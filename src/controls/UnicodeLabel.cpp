#include "controls/UnicodeLabel.h"

#include "controls/CaptionText.h"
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

UnicodeLabel::UnicodeLabel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void UnicodeLabel::SetCaption(const QString& caption)
{
    caption_ = caption;
    Changed(QStringLiteral("Caption"));
    emit Change();
}

void UnicodeLabel::SetHorizontalAlignment(int32_t alignment)
{
    horizontalAlignment_ = alignment;
    Changed(QStringLiteral("HorizontalAlignment"));
}

void UnicodeLabel::SetVerticalAlignment(int32_t alignment)
{
    verticalAlignment_ = alignment;
    Changed(QStringLiteral("VerticalAlignment"));
}

void UnicodeLabel::SetWordWrap(bool wordWrap)
{
    wordWrap_ = wordWrap;
    Changed(QStringLiteral("WordWrap"));
}

void UnicodeLabel::SetFont(const QFont& font)
{
    setFont(font);
    Changed(QStringLiteral("Font"));
}

int32_t UnicodeLabel::SetBorderStyle(int16_t style)
{
    if (style != 0 && style != 1)
        return kInvalidPropertyValue;
    borderStyle_ = style;
    Changed(QStringLiteral("BorderStyle"));
    return 0;
}

void UnicodeLabel::SetBackColor(uint32_t color)
{
    backColor_ = color;
    Changed(QStringLiteral("BackColor"));
}

void UnicodeLabel::SetForeColor(uint32_t color)
{
    foreColor_ = color;
    Changed(QStringLiteral("ForeColor"));
}

void UnicodeLabel::SetUseMnemonic(bool useMnemonic)
{
    useMnemonic_ = useMnemonic;
    Changed(QStringLiteral("UseMnemonic"));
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
    ambient_ = ambient;
    caption_ = ambient.DisplayName;
    horizontalAlignment_ = 0;
    verticalAlignment_ = 0;
    wordWrap_ = false;
    useMnemonic_ = false;
    backColor_ = ambient.BackColor;
    foreColor_ = ambient.ForeColor;
    transparent_ = false;
    Repaint();
}

void UnicodeLabel::ReadProperties(const PropertyBag& bag, const AmbientProperties& ambient)
{
    ambient_ = ambient;
    caption_ = bag.ReadProperty(QStringLiteral("Caption"), ambient.DisplayName).toString();
    horizontalAlignment_ = bag.ReadProperty(QStringLiteral("HorizontalAlignment"), 0).toInt();
    verticalAlignment_ = bag.ReadProperty(QStringLiteral("VerticalAlignment"), 0).toInt();
    wordWrap_ = bag.ReadProperty(QStringLiteral("WordWrap"), false).toBool();
    setFont(bag.ReadProperty(QStringLiteral("Font"), ambient.Font).value<QFont>());
    backColor_ = bag.ReadProperty(QStringLiteral("BackColor"), ambient.BackColor).toUInt();
    foreColor_ = bag.ReadProperty(QStringLiteral("ForeColor"), ambient.ForeColor).toUInt();
    // Saved properties are taken as they stand; anything but 1 draws no frame.
    borderStyle_ = static_cast<int16_t>(bag.ReadProperty(QStringLiteral("BorderStyle"), 0).toInt());
    transparent_ = bag.ReadProperty(QStringLiteral("Transparent"), false).toBool();
    useMnemonic_ = false;
    Repaint();
}

void UnicodeLabel::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("Caption"), caption_, QString());
    bag.WriteProperty(QStringLiteral("HorizontalAlignment"), horizontalAlignment_, 0);
    bag.WriteProperty(QStringLiteral("VerticalAlignment"), verticalAlignment_, 0);
    bag.WriteProperty(QStringLiteral("WordWrap"), wordWrap_, false);
    bag.WriteProperty(QStringLiteral("Font"), font(), ambient_.Font);
    bag.WriteProperty(QStringLiteral("BackColor"), backColor_, ambient_.BackColor);
    bag.WriteProperty(QStringLiteral("ForeColor"), foreColor_, ambient_.ForeColor);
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

void UnicodeLabel::Changed(const QString& name)
{
    emit PropertyChanged(name);
    Repaint();
}

} // namespace controls
