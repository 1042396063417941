#pragma once
// OLE colours as the drawn controls keep them: an RGB value (red in the low
// byte) or, with the top bit set, a system colour index.

#include <cstdint>

namespace controls {

constexpr uint32_t kButtonFace = 0x8000000F;
constexpr uint32_t kGrayText = 0x80000011;
constexpr uint32_t kButtonText = 0x80000012;
constexpr uint32_t kWindowFrame = 0x80000006;

// The RGB value of an OLE colour, or -1 when it cannot be translated (an
// unknown system colour index). Drawing with -1 gives white.
int32_t TranslateColor(uint32_t oleColor);

} // namespace controls
