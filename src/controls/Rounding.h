#pragma once

#include <cstdint>

namespace controls {

// To the nearest whole number, halves to the even neighbour, clamped to the
// 32-bit range (NaN gives 0).
int32_t RoundHalfEven(double value);

} // namespace controls
