#pragma once
// Versions of list entries, of the unit and of the program, compared as
// (major, minor, build) triples of signed numbers.

#include <cstdint>

namespace updates {

// 1 when version A is greater, 0 when equal, -1 when A is less.
int32_t CompareVersion(int32_t aMajor, int32_t aMinor, int32_t aBuild, int32_t bMajor, int32_t bMinor, int32_t bBuild);

} // namespace updates
