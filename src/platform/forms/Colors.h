#pragma once
// Colours in the platform's layout: a 32-bit value with red in the low byte,
// then green, then blue, and a zero high byte. With the top bit set the value
// names a system colour instead (0x8000000F button face, for one).

#include <QRgb>

#include <cstdint>
#include <optional>

namespace platform {

int32_t RgbColor(int red, int green, int blue);

// Only the low three bytes are used.
QRgb ToQRgb(int32_t color);
int32_t FromQRgb(QRgb rgb);

// Plain RGB values pass through; a system colour becomes the current
// palette's colour for it. Nothing for an unknown system colour or any other
// high byte.
std::optional<int32_t> OleTranslateColor(uint32_t oleColor);

} // namespace platform
