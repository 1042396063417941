#pragma once
// The progress rule of the package check and the flasher.

#include "app/UserInterface.h"

#include <cstdint>

// Shows done / total as a percentage (halves to even, at most 100, 0 when
// total is 0; no lower bound) on `bar`, then lets the message loop run once.
void UpdateProgress(ProgressBar& bar, int32_t done, int32_t total);
