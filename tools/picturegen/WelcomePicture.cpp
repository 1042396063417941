/*
 * Draws the welcome bitmap in the LCD's two colours: a globe with a tilted orbit and a satellite,
 * the brand name, and a smaller line of text below it.
 */
#include "Drawing.h"
#include "Pictures.h"

#include "resources/UnitLayout.h"

namespace picturegen {

namespace {

// The LCD's own colours at its start-up contrast: the background and the dots.
const QColor kLcdBackground(255, 192, 128);
const QColor kLcdInk(34, 20, 8);

void PaintGlobe(QPainter& painter, const QPointF& centre, qreal radius)
{
    painter.setPen(QPen(kLcdInk, 2.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    // A meridian ellipse 0.45 times as wide as the globe gives it depth.
    painter.drawEllipse(centre, radius * 0.45, radius);
    painter.drawLine(centre + QPointF(-radius, 0), centre + QPointF(radius, 0));
    painter.drawLine(centre + QPointF(0, -radius), centre + QPointF(0, radius));

    // A satellite on an orbit tilted across the globe.
    constexpr qreal orbitX = 1.5, orbitY = 0.5;
    painter.save();
    // The orbit is drawn about the centre, turned 25 degrees counterclockwise. save and restore
    // keep this transform off the text drawn later.
    painter.translate(centre);
    painter.rotate(-25);
    painter.setPen(QPen(kLcdInk, 1.6));
    painter.drawEllipse(QPointF(0, 0), radius * orbitX, radius * orbitY);
    const qreal x = radius * orbitX;
    // The satellite sits at the orbit's end, 1.5 radii out. It is a 7-wide square body with a 4 by
    // 6 panel above and below, each 2.5 away from the body.
    painter.fillRect(QRectF(x - 3.5, -3.5, 7, 7), kLcdInk);
    painter.fillRect(QRectF(x - 2, -12, 4, 6), kLcdInk);
    painter.fillRect(QRectF(x - 2, 6, 4, 6), kLcdInk);
    painter.restore();
}

} // namespace

QImage DrawWelcome()
{
    // RGB888 has no alpha, so the fill sets every pixel before anything is drawn.
    QImage image(resources::kWelcomeWidth, resources::kWelcomeHeight, QImage::Format_RGB888);
    image.fill(kLcdBackground);
    QPainter painter(&image);
    Smooth(painter);
    PaintGlobe(painter, QPointF(33, 36), 19);

    painter.setPen(kLcdInk);
    painter.setFont(PictureFont(26, true, 1));
    painter.drawText(QPointF(80, 38), QStringLiteral("LUMIVANE"));
    painter.setFont(PictureFont(10, true, 1.6));
    painter.drawText(QPointF(82, 56), QStringLiteral("FIRMWARE UPGRADE"));
    return image;
}

} // namespace picturegen
