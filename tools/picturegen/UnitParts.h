#pragma once
// The parts the unit's picture is drawn from, back to front.

#include "Pictures.h"

#include <QPainter>

namespace picturegen {

// The drawer below the collapsed height that holds the progress panel.
void PaintTray(QPainter& painter);
// The case: antenna, shell, grille, grip, brand and the LCD's bezel.
void PaintBody(QPainter& painter);
// The printed labels beside the buttons.
void PaintLabels(QPainter& painter);
// The seven buttons in their sockets.
void PaintButtons(QPainter& painter, Buttons buttons);

} // namespace picturegen
