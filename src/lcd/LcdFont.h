#pragma once
// The LCD's own dot font: 201 glyphs of 5 x 7 dots keyed by the character's
// Windows-1252 code. Codes 3 to 31, 128, 129 and 137 to 160 have no glyph.

#include <array>
#include <cstdint>

namespace lcd {

// One glyph: its code and its seven lines of dots from the top, each a
// five-bit number whose bit 4 (0x10) is the leftmost dot.
struct FontGlyph {
    uint8_t code;
    std::array<uint8_t, 7> lines;
};

// In ascending order of code, each code once.
extern const std::array<FontGlyph, 201> kLcdFont;

} // namespace lcd
