/*
 * Paints the unit's case and its pull-out drawer, in the unit picture's coordinates, from the
 * constants in UnitLayout. PaintBody draws the antenna, shell, grille, grip, brand and bezel in
 * that order, each over the previous ones. PaintTray paints the drawer and its panel. Both
 * functions switch on smoothing themselves. The face, wall, tray and panel rectangles are shared
 * file constants.
 */
#include "Drawing.h"
#include "UnitParts.h"

#include "resources/UnitLayout.h"

namespace picturegen {

namespace {

using namespace resources;

// The case's outline: the shell's face and the darker wall below it, whose
// bottom edge is the last row of the collapsed window.
const QRectF kFace(4, 9, 529, 180);
// The wall starts 5 units below the face's top and runs down to kCollapsedHeight, so its lower
// part shows beneath the face, whose bottom is at 189.
const QRectF kWall(4, 14, 529, kCollapsedHeight - 14);
// The face and the wall share this radius so their corners line up; the seam uses it minus 10 to
// match its 10-unit inset.
constexpr qreal kCaseRadius = 38;

// The drawer is narrower than the case's rounded bottom, so none of it shows
// while the window is collapsed.
const QRectF kTray(48, 150, 441, kUnitHeight - 7 - 150);
// The panel starts 2 units below the collapsed height and runs from x 60 to 477, inside the tray's
// 48 to 489.
const QRectF kTrayPanel(60, kCollapsedHeight + 2, 417, 254);

// This orange fills the LCD panel and matches the icon's screen.
const QColor kLcdColour(255, 192, 128);

// A stub from x 24 to 62, shaded left to right like a cylinder. It has five ridge lines at y 9,
// 13, 17, 21 and 25, each inset 6 units from the sides.
void PaintAntenna(QPainter& painter)
{
    const QRectF stub(24, 1, 38, 40);
    QLinearGradient shade(stub.topLeft(), stub.topRight());
    shade.setColorAt(0, QColor(30, 34, 40));
    shade.setColorAt(0.45, QColor(78, 88, 100));
    shade.setColorAt(1, QColor(24, 27, 32));
    painter.fillPath(RoundedRect(stub, 10), shade);
    painter.setPen(QPen(QColor(12, 14, 17, 200), 1.2));
    for (qreal y = 9; y <= 25; y += 4)
        painter.drawLine(QPointF(stub.left() + 6, y), QPointF(stub.right() - 6, y));
}

void PaintShell(QPainter& painter)
{
    // The wall is painted first so that the face covers all of it except the part below y 189.
    painter.fillPath(
        RoundedRect(kWall, kCaseRadius),
        VerticalGradient(kWall, {{0, QColor(22, 25, 30)}, {0.8, QColor(20, 23, 28)}, {1, QColor(9, 10, 13)}}));

    const QPainterPath face = RoundedRect(kFace, kCaseRadius);
    painter.fillPath(face, VerticalGradient(kFace, {{0, QColor(98, 109, 123)},
                                                    {0.12, QColor(74, 83, 95)},
                                                    {0.6, QColor(55, 62, 72)},
                                                    {1, QColor(40, 45, 53)}}));
    // Light from the upper left.
    QRadialGradient glow(QPointF(150, 20), 330);
    // The glow fades from faint white at (150, 20) to transparent 330 units out.
    glow.setColorAt(0, QColor(255, 255, 255, 38));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(face, glow);

    QLinearGradient rim(kFace.topLeft(), kFace.bottomLeft());
    rim.setColorAt(0, QColor(255, 255, 255, 120));
    rim.setColorAt(0.35, QColor(255, 255, 255, 20));
    rim.setColorAt(1, QColor(0, 0, 0, 90));
    // Inset by 0.8, the 1.6-wide pen stays inside the face's outline; the radius shrinks by 1 to
    // follow the inset.
    painter.strokePath(RoundedRect(kFace.adjusted(0.8, 0.8, -0.8, -0.8), kCaseRadius - 1), QPen(QBrush(rim), 1.6));

    // The moulded seam running round the face.
    const QRectF seam = kFace.adjusted(10, 10, -10, -10);
    // A light line one unit below a dark one makes the seam look cut into the face.
    painter.strokePath(RoundedRect(seam.translated(0, 1), kCaseRadius - 10), QPen(QColor(255, 255, 255, 28), 1));
    painter.strokePath(RoundedRect(seam, kCaseRadius - 10), QPen(QColor(0, 0, 0, 80), 1));
}

void PaintGrille(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    // Sixty holes, 15 rows by 4 columns at a 7-unit pitch, span x 27 to 48 and y 64 to 162. A
    // faint highlight is drawn 0.8 below each hole, and the dark hole is drawn over it.
    for (int row = 0; row < 15; ++row) {
        for (int column = 0; column < 4; ++column) {
            const QPointF centre(27 + 7 * column, 64 + 7 * row);
            painter.setBrush(QColor(255, 255, 255, 30));
            painter.drawEllipse(centre + QPointF(0, 0.8), 2.1, 2.1);
            painter.setBrush(QColor(8, 9, 11));
            painter.drawEllipse(centre, 2.0, 2.0);
        }
    }
}

void PaintGrip(QPainter& painter)
{
    // There are 21 ridges from y 46 to 166. As in the grille, a highlight is drawn 1.2 below each
    // dark line, which is drawn on top.
    for (qreal y = 46; y <= 166; y += 6) {
        painter.setPen(QPen(QColor(255, 255, 255, 30), 1.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(494, y + 1.2), QPointF(514, y + 1.2));
        painter.setPen(QPen(QColor(10, 12, 15, 220), 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(494, y), QPointF(514, y));
    }
}

void PaintBrand(QPainter& painter)
{
    // DrawCentredText subtracts the 3-unit letter spacing so the name stays centred on x 271.
    painter.setFont(PictureFont(17, true, 3));
    const QString name = QStringLiteral("LUMIVANE");
    const QPointF at(271, 37);
    // The shadow copy, one unit lower, is drawn before the light text.
    painter.setPen(QColor(0, 0, 0, 150));
    DrawCentredText(painter, at + QPointF(0, 1), name);
    painter.setPen(QColor(226, 231, 236));
    DrawCentredText(painter, at, name);

    // An orange stripe either side, the range's mark.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(240, 138, 36));
    // The stripes span 166 to 188 and 354 to 376, both 83 units from the centre x 271.
    painter.drawRoundedRect(QRectF(166, 28, 22, 3), 1.5, 1.5);
    painter.drawRoundedRect(QRectF(354, 28, 22, 3), 1.5, 1.5);
}

void PaintBezel(QPainter& painter)
{
    // The bezel spans x 141 to 401 and is centred on 271, the same centre as the brand name.
    const QRectF bezel(141, 46, 260, 126);
    painter.fillPath(RoundedRect(bezel.translated(0, 1.5), 12), QColor(255, 255, 255, 40));
    painter.fillPath(RoundedRect(bezel, 12),
                     VerticalGradient(bezel, {{0, QColor(38, 42, 49)}, {1, QColor(17, 19, 23)}}));
    painter.strokePath(RoundedRect(bezel.adjusted(0.5, 0.5, -0.5, -0.5), 11.5), QPen(QColor(0, 0, 0, 160), 1));

    // A glass sheen across the bezel's upper half.
    QLinearGradient sheen(bezel.topLeft(), QPointF(bezel.left() + 60, bezel.bottom()));
    sheen.setColorAt(0, QColor(255, 255, 255, 34));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(RoundedRect(bezel.adjusted(2, 2, -2, -70), 10), sheen);

    // The LCD sits in a black recess; the panel itself covers kLcd exactly.
    const QRectF lcd(kLcdLeft, kLcdTop, kLcdWidth, kLcdHeight);
    // Antialiasing is off while the LCD's plain rectangles are filled, so their edges are not
    // blended into the bezel; it is switched back on afterwards.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Three layers, each drawn over the last: a 3-unit dark border, a 1-unit black border, then
    // the panel exactly on the LCD.
    painter.fillRect(lcd.adjusted(-3, -3, 3, 3), QColor(6, 7, 9));
    painter.fillRect(lcd.adjusted(-1, -1, 1, 1), QColor(0, 0, 0));
    painter.fillRect(lcd, kLcdColour);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A 6-unit shadow fades downward from the LCD's top edge. The gradient's rectangle is 1 unit
    // wide because only its vertical extent matters.
    painter.fillRect(
        QRectF(lcd.left(), lcd.top(), lcd.width(), 6),
        VerticalGradient(QRectF(lcd.left(), lcd.top(), 1, 6), {{0, QColor(0, 0, 0, 70)}, {1, QColor(0, 0, 0, 0)}}));

    painter.setFont(PictureFont(8, true, 1.2));
    painter.setPen(QColor(150, 158, 168));
    // The label's baseline at y 168 sits above the bezel's bottom at 172.
    DrawCentredText(painter, QPointF(271, 168), QStringLiteral("GPS NAVIGATOR"));
}

} // namespace

void PaintTray(QPainter& painter)
{
    // The function switches on smoothing itself, so it works on a painter PaintBody has not
    // touched.
    Smooth(painter);
    painter.fillPath(
        RoundedRect(kTray, 26),
        VerticalGradient(kTray, {{0, QColor(36, 41, 48)}, {0.85, QColor(30, 34, 40)}, {1, QColor(16, 18, 22)}}));
    // The horizontal gradient lights the leftmost 6% of the tray and shades the rightmost 6%; it
    // is clear in between.
    QLinearGradient edge(kTray.topLeft(), kTray.topRight());
    edge.setColorAt(0, QColor(255, 255, 255, 34));
    edge.setColorAt(0.06, QColor(255, 255, 255, 0));
    edge.setColorAt(0.94, QColor(0, 0, 0, 0));
    edge.setColorAt(1, QColor(0, 0, 0, 60));
    painter.fillPath(RoundedRect(kTray, 26), edge);

    // The panel the progress labels and bars sit on.
    painter.fillPath(RoundedRect(kTrayPanel.translated(0, 1.2), 10), QColor(255, 255, 255, 45));
    // The panel is drawn over a white copy shifted 1.2 units down, which leaves a thin highlight
    // along its bottom edge.
    painter.fillPath(RoundedRect(kTrayPanel, 10),
                     VerticalGradient(kTrayPanel, {{0, QColor(222, 225, 220)}, {1, QColor(208, 212, 206)}}));
    painter.strokePath(RoundedRect(kTrayPanel.adjusted(0.5, 0.5, -0.5, -0.5), 9.5), QPen(QColor(0, 0, 0, 120), 1));
    // The case's shadow falling on the drawer.
    const QRectF shadow(kTrayPanel.left(), kTrayPanel.top(), kTrayPanel.width(), 9);
    // Inset 1 unit at the sides, the shadow stays inside the panel's 1-unit outline.
    painter.fillRect(shadow.adjusted(1, 1, -1, 0),
                     VerticalGradient(shadow, {{0, QColor(0, 0, 0, 90)}, {1, QColor(0, 0, 0, 0)}}));

    // The finger notch for pulling the drawer.
    const QRectF notch(238, kUnitHeight - 17, 61, 6);
    // The notch is 6 units tall and ends 11 units above kUnitHeight.
    painter.fillPath(RoundedRect(notch, 3), QColor(10, 11, 14));
    // A faint highlight over the notch's lower part gives it depth.
    painter.fillPath(RoundedRect(notch.adjusted(1, 3, -1, 1), 2), QColor(255, 255, 255, 22));
}

void PaintBody(QPainter& painter)
{
    // Each step paints over the earlier ones, so the bezel and its LCD, drawn last, lie above the
    // shell.
    Smooth(painter);
    PaintAntenna(painter);
    PaintShell(painter);
    PaintGrille(painter);
    PaintGrip(painter);
    PaintBrand(painter);
    PaintBezel(painter);
}

} // namespace picturegen
