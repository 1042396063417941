/*
 * Keeps an off-screen RGB32 image that the drawing calls write into and paintEvent copies inside
 * an optional sunken border. Before each pixel read or write, SyncImageSize brings the image to
 * the widget's current inner size, keeping drawn pixels and filling new area from BlankImage.
 * Every drawing call ends in AskForPaint, which queues an update, or a paced request once
 * PaceToScreen has made a pace.
 */
#include "platform/forms/PictureBox.h"

#include "platform/forms/Colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <qdrawutil.h>

#include <cmath>

namespace platform {
namespace {

constexpr uint32_t kButtonFace = 0x8000000F;
constexpr uint32_t kButtonText = 0x80000012;
constexpr int kBorderWidth = 2;
constexpr qreal kUsualRefreshRate = 60; // Hz, where a screen gives none

QRgb Drawn(int32_t color)
{
    // A colour the translation rejects falls back to colour value 0.
    return ToQRgb(OleTranslateColor(static_cast<uint32_t>(color)).value_or(0));
}

} // namespace

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
    , backColor_(static_cast<int32_t>(kButtonFace))
    , foreColor_(static_cast<int32_t>(kButtonText))
{
    // The border and image together cover the widget, so Qt need not clear it before paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // moves count with no button held, too
}

void PictureBox::SetBackColor(int32_t color)
{
    backColor_ = color;
    Cls();
}

void PictureBox::SetForeColor(int32_t color)
{
    foreColor_ = color;
}

void PictureBox::SetPicture(const QImage& picture)
{
    // A copy first: the picture may be this box's own image.
    picture_ = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
    // Resizing before Cls lets the blank image be built at the new inner size.
    FitToPicture();
    Cls();
}

void PictureBox::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    // There is no Cls here: the image follows the new size through SyncImageSize and keeps what
    // was drawn.
    FitToPicture();
}

void PictureBox::SetBorder(bool border)
{
    border_ = border;
    FitToPicture();
    AskForPaint();
}

const QImage& PictureBox::Image() const
{
    SyncImageSize();
    return image_;
}

void PictureBox::Cls()
{
    image_ = BlankImage(InnerSize());
    AskForPaint();
}

void PictureBox::SetPixel(int x, int y, int32_t color)
{
    SyncImageSize();
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return;
    // A non-const scanLine detaches the image first, so a picture that BlankImage shared stays
    // unchanged.
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = Drawn(color);
    AskForPaint();
}

int32_t PictureBox::GetPixel(int x, int y) const
{
    SyncImageSize();
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return -1;
    return FromQRgb(reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x]);
}

void PictureBox::BitBlt(int x, int y, int width, int height, const QImage& source, int sourceX, int sourceY)
{
    SyncImageSize();
    // The block is clipped to the source, moved to the target, clipped to this image, and moved
    // back to find what to copy. For example, with a 100-pixel-wide source, sourceX 90, width 20,
    // x 5 and an 8-pixel-wide image, the target is x 5..7 and the copy comes from source x 90..92.
    const QRect sourceRect = QRect(sourceX, sourceY, width, height) & source.rect();
    const QRect target = sourceRect.translated(x - sourceX, y - sourceY) & image_.rect();
    if (target.isEmpty())
        return;
    // The block is copied out before painting, so a BitBlt from this box onto itself reads the
    // pixels as they were.
    const QImage block = source.copy(target.translated(sourceX - x, sourceY - y)).convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target.topLeft(), block);
    AskForPaint();
}

void PictureBox::BitBlt(int x, int y, int width, int height, const PictureBox& source, int sourceX, int sourceY)
{
    BitBlt(x, y, width, height, source.Image(), sourceX, sourceY);
}

void PictureBox::Refresh()
{
    repaint();
}

void PictureBox::PaceToScreen()
{
    pace_ = std::make_unique<PacedPaint>([this] { update(); });
}

void PictureBox::AskForPaint()
{
    if (!pace_) {
        update();
        return;
    }
    const QScreen* shownOn = screen();
    // No screen, or a rate of 0, falls back to 60 Hz. The interval is rounded up, so 60 Hz gives
    // ceil(16.7) = 17 ms.
    const qreal rate = shownOn && shownOn->refreshRate() > 0 ? shownOn->refreshRate() : kUsualRefreshRate;
    pace_->Request(static_cast<int>(std::ceil(1000 / rate)));
}

void PictureBox::SetMousePointer(MousePointer pointer)
{
    pointer_ = pointer;
    ApplyMousePointer(*this, pointer_, mouseIcon_ ? &*mouseIcon_ : nullptr);
}

void PictureBox::SetMouseIcon(const QCursor& icon)
{
    mouseIcon_ = icon;
    ApplyMousePointer(*this, pointer_, &*mouseIcon_);
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (pace_)
        pace_->Painted();
    QPainter painter(this);
    const int inset = BorderWidth();
    if (border_)
        qDrawWinPanel(&painter, rect(), palette(), true);
    // Image() syncs the size first, so a resize since the last drawing paints the grown image.
    painter.drawImage(inset, inset, Image());
}

QSize PictureBox::InnerSize() const
{
    const int inset = BorderWidth();
    // A box narrower than its border gives 0, not a negative size: 3 pixels wide with a border
    // gives 3 − 4, clamped to 0.
    return QSize(std::max(0, width() - 2 * inset), std::max(0, height() - 2 * inset));
}

void PictureBox::SyncImageSize() const
{
    const QSize inner = InnerSize();
    if (inner == image_.size())
        return;
    // What was drawn stays where it was; new area gets the background.
    QImage resized = BlankImage(inner);
    // A zero-size image cannot take a painter, so an empty old or new image skips the copy.
    if (!resized.isNull() && !image_.isNull()) {
        QPainter painter(&resized);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image_);
    }
    image_ = resized;
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    clicks_.Pressed();
    // The press clears any double-click mark, so its release can be a click.
    emit MouseDown(MouseArgsFrom(*event));
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(MouseArgsFrom(*event));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = clicks_.ReleaseIsClick(*this, *event);
    emit MouseUp(MouseArgsFrom(*event));
    if (click)
        emit Click();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent*)
{
    // The release that follows is then no click.
    clicks_.DoubleClicked();
    emit DblClick();
}

int PictureBox::BorderWidth() const
{
    return border_ ? kBorderWidth : 0;
}

QImage PictureBox::BlankImage(QSize size) const
{
    // An opaque picture that covers the image is the image, shared until
    // something is drawn: a unit picture is a megabyte.
    if (!picture_.isNull() && picture_.size() == size)
        return picture_;
    // Otherwise the background colour fills the image and the picture is drawn at its top left,
    // clipped to it.
    QImage blank(size, QImage::Format_RGB32);
    blank.fill(Drawn(backColor_));
    if (!picture_.isNull() && !blank.isNull()) {
        QPainter painter(&blank);
        painter.drawImage(0, 0, picture_);
    }
    return blank;
}

void PictureBox::FitToPicture()
{
    // With a border, a 32×32 picture makes the box 36×36, leaving a 32×32 inner image.
    if (autoSize_ && !picture_.isNull())
        resize(picture_.size() + QSize(2 * BorderWidth(), 2 * BorderWidth()));
}

} // namespace platform
