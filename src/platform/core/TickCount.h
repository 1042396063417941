#pragma once
// The platform tick count: milliseconds of a monotonic clock as a wrapping
// 32-bit number. Tests substitute the source to move time by hand.

#include <cstdint>
#include <functional>

namespace platform {

// Milliseconds, wrapping at 2^32; callers compare with TickDifference.
int32_t GetTickCount();

// Elapsed milliseconds from `earlier` to `later`, correct across the wrap.
int32_t TickDifference(int32_t later, int32_t earlier);

// Replaces the clock (a source of milliseconds); an empty function restores it.
void SetTickSource(std::function<int64_t()> source);

} // namespace platform
