/*
 * Paints the unit's seven keys over their sockets, with every key in the same state, either up or
 * pressed. PaintButtons cuts a dark socket at each fixed point. It then has PaintKey draw each key
 * from its RectOf rectangle, a corner radius, a colour set and a symbol function. PaintKey builds
 * the cap from CapArea, draws the side, face and gloss, and calls the symbol twice: once as a
 * shadow and once in colour.
 */
#include "Drawing.h"
#include "UnitParts.h"

#include "resources/UnitLayout.h"

#include <functional>

namespace picturegen {

namespace {

using namespace resources;

// Colours of one kind of key: a face shaded from faceTop down to faceBottom, the side seen below
// the face, and the symbol's colour.
struct KeyColours {
    QColor faceTop;
    QColor faceBottom;
    QColor side;
    QColor symbol;
};

const KeyColours kGreyKey{QColor(92, 101, 114), QColor(52, 58, 67), QColor(18, 20, 24), QColor(236, 240, 244)};
const KeyColours kPowerKey{QColor(214, 78, 58), QColor(150, 40, 28), QColor(70, 16, 10), QColor(255, 246, 240)};
const KeyColours kUpdateKey{QColor(250, 166, 72), QColor(218, 108, 20), QColor(112, 52, 6), QColor(255, 255, 255)};

// Draws the symbol centred on the given point of the key's face.
using Symbol = std::function<void(QPainter&, const QPointF&, const QColor&)>;

void PaintSocket(QPainter& painter, const QRectF& socket, qreal radius)
{
    // A translucent white copy 1.2 lower lies under the dark fill, so only a thin light rim shows
    // along the socket's bottom edge.
    painter.fillPath(RoundedRect(socket.translated(0, 1.2), radius), QColor(255, 255, 255, 40));
    painter.fillPath(RoundedRect(socket, radius), QColor(12, 14, 17));
}

// The cap fills the copied part of its rectangle (the window copies without
// the right column and the bottom row), less a margin of socket.
QRectF CapArea(const ButtonRect& rect)
{
    // For a rectangle with left 10 and right 30, the cap runs from 11.5 to 29 and is 17.5 wide.
    return QRectF(rect.left + 1.5, rect.top + 1.5, rect.right - rect.left - 2.5, rect.bottom - rect.top - 2.5);
}

void PaintKey(QPainter& painter, const ButtonRect& rect, qreal radius, const KeyColours& colours, Buttons state,
              const Symbol& symbol)
{
    const QRectF area = CapArea(rect);
    // Pressing moves the face 3 down and shrinks the side below it from 4 to 1, so the face keeps
    // its height. In an area 30 tall the face is 26 tall either way: it spans 0 to 26 when up and
    // 3 to 29 when pressed.
    const bool pressed = state == Buttons::Pressed;
    const qreal travel = pressed ? 3 : 0;
    const qreal sideHeight = pressed ? 1 : 4;
    const QRectF face(area.left(), area.top() + travel, area.width(), area.height() - travel - sideHeight);
    const QRectF side(area.left(), area.top() + travel, area.width(), area.height() - travel);

    painter.fillPath(RoundedRect(side, radius), colours.side);
    // A pressed face is darkened, a little more at the top than at the bottom.
    const QColor top = pressed ? colours.faceTop.darker(118) : colours.faceTop;
    const QColor bottom = pressed ? colours.faceBottom.darker(112) : colours.faceBottom;
    painter.fillPath(RoundedRect(face, radius), VerticalGradient(face, {{0, top}, {1, bottom}}));
    QLinearGradient gloss(face.topLeft(), face.bottomLeft());
    gloss.setColorAt(0, QColor(255, 255, 255, pressed ? 40 : 110));
    gloss.setColorAt(0.5, QColor(255, 255, 255, 0));
    // The stroke is inset by half its width so it stays inside the face. The gloss fades out by
    // the middle, so only the upper edge lights, and it is fainter when pressed.
    painter.strokePath(RoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5), QPen(QBrush(gloss), 1));

    const QPointF centre = face.center();
    // The shadow goes first, one pixel lower, so the coloured symbol covers all of it except the
    // bottom edge.
    symbol(painter, centre + QPointF(0, 1), QColor(0, 0, 0, 110));
    symbol(painter, centre, colours.symbol);
}

void Minus(QPainter& painter, const QPointF& centre, const QColor& colour)
{
    painter.fillPath(RoundedRect(QRectF(centre.x() - 5.5, centre.y() - 1.3, 11, 2.6), 1.3), colour);
}

void Plus(QPainter& painter, const QPointF& centre, const QColor& colour)
{
    // The bars are united before a single fill so the translucent shadow does not double where
    // they cross.
    QPainterPath cross = RoundedRect(QRectF(centre.x() - 5.5, centre.y() - 1.3, 11, 2.6), 1.3);
    cross = cross.united(RoundedRect(QRectF(centre.x() - 1.3, centre.y() - 5.5, 2.6, 11), 1.3));
    painter.fillPath(cross, colour);
}

void PowerMark(QPainter& painter, const QPointF& centre, const QColor& colour)
{
    constexpr qreal radius = 6.5;
    painter.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree. The arc runs 290 degrees from 125, which leaves a
    // 70-degree gap centred at the top for the stroke.
    painter.drawArc(QRectF(centre.x() - radius, centre.y() - radius + 1, 2 * radius, 2 * radius), 125 * 16, 290 * 16);
    painter.drawLine(centre + QPointF(0, -6.5), centre + QPointF(0, 0.5));
}

void HelpMark(QPainter& painter, const QPointF& centre, const QColor& colour)
{
    painter.setFont(PictureFont(19, true));
    painter.setPen(colour);
    DrawCentredText(painter, centre + QPointF(0, 7), QStringLiteral("?"));
}

void Arrowhead(QPainterPath& path, const QPointF& tip, const QPointF& direction)
{
    // across is direction turned a quarter. The head reaches 5.5 beyond tip along direction, and
    // its 11-wide base sits 2 behind tip.
    const QPointF across(-direction.y(), direction.x());
    path.moveTo(tip + direction * 5.5);
    path.lineTo(tip - direction * 2 + across * 5.5);
    path.lineTo(tip - direction * 2 - across * 5.5);
    path.closeSubpath();
}

void UpdateMark(QPainter& painter, const QPointF& centre, const QColor& colour)
{
    // Two chasing arrows round a downward arrow, with the word below.
    const QPointF ring = centre + QPointF(0, -9);
    constexpr qreal radius = 17;
    const QRectF box(ring.x() - radius, ring.y() - radius, 2 * radius, 2 * radius);
    painter.setPen(QPen(colour, 3.4, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    // The two 130-degree arcs face each other. Each arrowhead sits on the ring 5 degrees past the
    // end of an arc, at 155 and 335 degrees.
    painter.drawArc(box, 20 * 16, 130 * 16);
    painter.drawArc(box, 200 * 16, 130 * 16);
    QPainterPath heads;
    Arrowhead(heads, ring + QPointF(radius * -0.906, radius * -0.423), QPointF(0.423, 0.906) * -1);
    Arrowhead(heads, ring + QPointF(radius * 0.906, radius * 0.423), QPointF(-0.423, -0.906) * -1);
    painter.fillPath(heads, colour);

    QPainterPath down = RoundedRect(QRectF(ring.x() - 2, ring.y() - 9, 4, 12), 1);
    QPainterPath tip;
    tip.moveTo(ring + QPointF(-7, 1));
    tip.lineTo(ring + QPointF(7, 1));
    tip.lineTo(ring + QPointF(0, 9));
    tip.closeSubpath();
    // They are united for the same reason as in Plus: the shaft and the tip overlap between 1 and
    // 3 below the ring's centre.
    painter.fillPath(down.united(tip), colour);

    painter.setFont(PictureFont(10, true, 1));
    painter.setPen(colour);
    DrawCentredText(painter, centre + QPointF(0, 25), QStringLiteral("UPDATE"));
}

} // namespace

void PaintButtons(QPainter& painter, Buttons state)
{
    Smooth(painter);
    // The sockets go down before any key so that the caps cover their middles.
    PaintSocket(painter, QRectF(414.5, 38.5, 62, 33), 9);
    PaintSocket(painter, QRectF(414.5, 81.5, 62, 32), 9);
    PaintSocket(painter, QRectF(413.5, 135.5, 64, 35), 10);
    PaintSocket(painter, QRectF(97.5, 141.5, 46, 36), 9);
    PaintSocket(painter, QRectF(58.5, 54.5, 85, 87), 14);

    PaintKey(painter, RectOf(UnitButton::VolumeDown), 7, kGreyKey, state, Minus);
    PaintKey(painter, RectOf(UnitButton::VolumeUp), 7, kGreyKey, state, Plus);
    PaintKey(painter, RectOf(UnitButton::ContrastDown), 7, kGreyKey, state, Minus);
    PaintKey(painter, RectOf(UnitButton::ContrastUp), 7, kGreyKey, state, Plus);
    PaintKey(painter, RectOf(UnitButton::PowerOff), 8, kPowerKey, state, PowerMark);
    PaintKey(painter, RectOf(UnitButton::Help), 7, kGreyKey, state, HelpMark);
    PaintKey(painter, RectOf(UnitButton::CheckForUpdates), 12, kUpdateKey, state, UpdateMark);
}

} // namespace picturegen
