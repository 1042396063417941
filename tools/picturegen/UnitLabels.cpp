/*
 * Paints the printed marks beside the keys in one print colour at fixed points: a speaker by
 * VOLUME, a half-filled circle by LCD, and the POWER and HELP words.
 */
#include "Drawing.h"
#include "UnitParts.h"

namespace picturegen {

namespace {

const QColor kPrint(200, 207, 215);

void PaintSpeaker(QPainter& painter, const QPointF& at)
{
    QPainterPath cone;
    cone.moveTo(at + QPointF(0, -2));
    cone.lineTo(at + QPointF(2.5, -2));
    cone.lineTo(at + QPointF(6, -5));
    cone.lineTo(at + QPointF(6, 5));
    cone.lineTo(at + QPointF(2.5, 2));
    cone.lineTo(at + QPointF(0, 2));
    cone.closeSubpath();
    painter.fillPath(cone, kPrint);
    painter.setPen(QPen(kPrint, 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Two arcs from -45 to 45 degrees, centred on the cone's wide end 6 to the right, open
    // rightward like sound waves.
    for (qreal radius : {3.5, 6.5})
        painter.drawArc(QRectF(at.x() + 6 - radius, at.y() - radius, 2 * radius, 2 * radius), -45 * 16, 90 * 16);
}

void PaintContrastMark(QPainter& painter, const QPointF& centre)
{
    constexpr qreal radius = 4.5;
    painter.setPen(QPen(kPrint, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    QPainterPath half;
    half.moveTo(centre);
    // The arc runs from the top through the left side to the bottom, so with the closing line
    // through the centre the left half is filled.
    half.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 90, 180);
    half.closeSubpath();
    painter.fillPath(half, kPrint);
}

void PaintLabel(QPainter& painter, const QPointF& baseline, const QString& text)
{
    painter.setFont(PictureFont(8.5, true, 0.8));
    painter.setPen(QColor(0, 0, 0, 130));
    // A dark copy one pixel lower gives the print a shadow.
    DrawCentredText(painter, baseline + QPointF(0, 1), text);
    painter.setPen(kPrint);
    DrawCentredText(painter, baseline, text);
}

} // namespace

void PaintLabels(QPainter& painter)
{
    Smooth(painter);
    PaintSpeaker(painter, QPointF(411, 32));
    PaintLabel(painter, QPointF(452, 36), QStringLiteral("VOLUME"));
    PaintContrastMark(painter, QPointF(428, 75));
    PaintLabel(painter, QPointF(454, 79), QStringLiteral("LCD"));
    PaintLabel(painter, QPointF(445, 131), QStringLiteral("POWER"));
    PaintLabel(painter, QPointF(79, 163), QStringLiteral("HELP"));
}

} // namespace picturegen
