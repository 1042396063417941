#pragma once
// The progress rule of the package check and the flasher.

#include "app/UserInterface.h"

#include <cstdint>

// Shows done / total as a percentage (halves to even, at most 100, 0 when
// total is 0; no lower bound) on `bar`, then lets the message loop run once.
// Counts are 64-bit: a package's members may add up to more than 2 GiB, as
// members may share their data.
void UpdateProgress(ProgressBar& bar, int64_t done, int64_t total);
