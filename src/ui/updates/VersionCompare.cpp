/*
 * Compares two versions field by field, major first. The first field that differs decides the
 * result, so 2.0.0 is greater than 1.9.99.
 */
#include "ui/updates/VersionCompare.h"

namespace updates {

int32_t CompareVersion(int32_t aMajor, int32_t aMinor, int32_t aBuild, int32_t bMajor, int32_t bMinor, int32_t bBuild)
{
    const int32_t a[] = {aMajor, aMinor, aBuild};
    const int32_t b[] = {bMajor, bMinor, bBuild};
    for (int i = 0; i < 3; ++i) {
        if (a[i] < b[i])
            return -1;
        if (a[i] > b[i])
            return 1;
    }
    return 0;
}

} // namespace updates
