#include "Drawing.h"
#include "Pictures.h"

namespace picturegen {

namespace {

// The handheld seen from the front, with a location pin on its screen, drawn
// on a 256-unit square.
void PaintIcon(QPainter& painter, bool detailed)
{
    const QRectF body(36, 16, 184, 228);
    painter.fillPath(RoundedRect(QRectF(54, 4, 34, 40), 10), QColor(40, 45, 52)); // antenna
    painter.fillPath(RoundedRect(body.translated(0, 8), 40), QColor(18, 20, 24));
    painter.fillPath(RoundedRect(body, 40),
                     VerticalGradient(body, {{0, QColor(104, 116, 130)}, {1, QColor(44, 50, 58)}}));

    const QRectF screen(62, 46, 132, 104);
    painter.fillPath(RoundedRect(screen.adjusted(-8, -8, 8, 8), 14), QColor(16, 18, 22));
    painter.fillPath(RoundedRect(screen, 6), QColor(255, 192, 128));

    // The location pin.
    QPainterPath pin;
    const QPointF head(128, 86);
    constexpr qreal radius = 26;
    pin.moveTo(128, 142);
    pin.cubicTo(118, 124, head.x() - radius, 104, head.x() - radius, head.y());
    pin.arcTo(QRectF(head.x() - radius, head.y() - radius, 2 * radius, 2 * radius), 180, -180);
    pin.cubicTo(head.x() + radius, 104, 138, 124, 128, 142);
    painter.fillPath(pin, QColor(214, 70, 40));
    painter.setBrush(QColor(255, 236, 220));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(head, 10, 10);

    // The big orange key and, where there is room, two small ones.
    painter.setBrush(QColor(240, 138, 36));
    painter.drawEllipse(QPointF(128, 196), 24, 24);
    if (detailed) {
        painter.setBrush(QColor(24, 27, 32));
        painter.drawEllipse(QPointF(76, 196), 12, 12);
        painter.drawEllipse(QPointF(180, 196), 12, 12);
    }
}

} // namespace

QImage DrawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Smooth(painter);
    painter.scale(size / 256.0, size / 256.0);
    PaintIcon(painter, size >= 32);
    return image;
}

} // namespace picturegen
