#include "Drawing.h"
#include "Pictures.h"

#include "resources/UnitLayout.h"

namespace picturegen {

namespace {

// A pointing hand whose fingertip is the hot spot.
QPainterPath HandOutline()
{
    constexpr qreal tipX = resources::kHandHotSpotX + 0.5;
    // The outline's half width above the fingertip lands in the hot spot's row.
    constexpr qreal tipY = resources::kHandHotSpotY + 0.6;
    QPainterPath hand = RoundedRect(QRectF(tipX - 2.8, tipY, 5.6, 18), 2.8);          // index finger
    hand = hand.united(RoundedRect(QRectF(tipX + 2.0, tipY + 10, 5.2, 11), 2.6));     // middle
    hand = hand.united(RoundedRect(QRectF(tipX + 6.6, tipY + 11.5, 5.0, 10), 2.5));   // ring
    hand = hand.united(RoundedRect(QRectF(tipX + 11.0, tipY + 13.5, 4.6, 8.5), 2.3)); // little
    hand = hand.united(RoundedRect(QRectF(tipX - 2.8, tipY + 15, 18.4, 12), 4));      // palm
    hand = hand.united(RoundedRect(QRectF(tipX + 0.2, tipY + 24, 13, 6), 1.5));       // wrist

    QPainterPath thumb;
    thumb.moveTo(tipX - 2.6, tipY + 17);
    thumb.cubicTo(tipX - 6, tipY + 13.5, tipX - 10.5, tipY + 14.5, tipX - 9.6, tipY + 17.5);
    thumb.cubicTo(tipX - 8.5, tipY + 20.5, tipX - 5, tipY + 23, tipX - 1, tipY + 26.5);
    thumb.closeSubpath();
    return hand.united(thumb).simplified();
}

} // namespace

QImage DrawHandCursor()
{
    QImage image(resources::kHandCursorSize, resources::kHandCursorSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Smooth(painter);
    const QPainterPath hand = HandOutline();
    painter.fillPath(hand, Qt::white);
    const QPen outline(Qt::black, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.strokePath(hand, outline);
    painter.setPen(outline);
    // The creases between the folded fingers.
    const qreal x = resources::kHandHotSpotX + 0.5;
    const qreal y = resources::kHandHotSpotY + 0.6;
    for (const QPointF& crease : {QPointF(2.4, 12), QPointF(6.8, 13.5), QPointF(11.2, 15.5)})
        painter.drawLine(QPointF(x + crease.x(), y + crease.y()), QPointF(x + crease.x(), y + 18));
    return image;
}

} // namespace picturegen
