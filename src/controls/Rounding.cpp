/*
 * Rounds doubles to int32 with ties to even, saturating at the int32 limits.
 */
#include "controls/Rounding.h"

#include <cmath>
#include <limits>

namespace controls {

int32_t RoundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::nearbyint(value); // the default rounding mode: halves to even
    // Clamping before the cast keeps out-of-range values and infinities from an invalid
    // conversion; 2.5 gives 2, 3.5 gives 4.
    if (rounded <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (rounded >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

} // namespace controls
