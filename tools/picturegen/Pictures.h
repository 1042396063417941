#pragma once
// The drawings behind every picture the program ships, one function each.

#include <QImage>

namespace picturegen {

// The unit seen from the front, drawn on a transparent background: with every
// button up, or with every button pressed.
enum class Buttons { Up, Pressed };
QImage DrawUnit(Buttons buttons);

// The LCD's start-up picture, in the LCD's own colours.
QImage DrawWelcome();

// The progress bars' fill tile and their empty bar.
QImage DrawProgressTile();
QImage DrawProgressBack();

// The pointing hand shown over the painted buttons (with alpha).
QImage DrawHandCursor();

// The application icon at one size (with alpha).
QImage DrawIcon(int size);

} // namespace picturegen
