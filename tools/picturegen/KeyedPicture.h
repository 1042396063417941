#pragma once
// Turns a drawing with soft edges into the keyed 24-bit picture the window's
// outline is cut from.

#include <QImage>

namespace picturegen {

// The key colour: every pixel outside the outline has it, none inside.
inline constexpr QRgb kKeyColour = 0xFFFF00FF;

// Pixels at least half covered belong to the unit and are blended onto a dark
// edge colour, so antialiasing never mixes the key colour into the picture;
// the rest become the key colour exactly. An inside pixel that happens to
// equal the key colour is nudged off it.
QImage ToKeyedPicture(const QImage& drawing);

// The unit picture with every button rectangle taken from the pressed
// drawing; the rectangles are copied the way the window copies them (right
// column and bottom row excluded), so both pictures agree everywhere else.
QImage WithButtonsFrom(const QImage& up, const QImage& pressed);

} // namespace picturegen
