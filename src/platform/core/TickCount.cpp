/*
 * Reads either the substituted source or a QElapsedTimer started on the first read, and keeps the
 * low 32 bits of that count.
 */
#include "platform/core/TickCount.h"

#include <QElapsedTimer>

namespace platform {
namespace {

std::function<int64_t()>& Source()
{
    static std::function<int64_t()> source;
    return source;
}

int64_t MonotonicMilliseconds()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

} // namespace

int32_t GetTickCount()
{
    const int64_t ms = Source() ? Source()() : MonotonicMilliseconds();
    // A source reading 2^32 + 5 gives a tick of 5.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ms)));
}

int32_t TickDifference(int32_t later, int32_t earlier)
{
    // Unsigned subtraction wraps modulo 2^32: later 3 and earlier -2 give 5.
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

void SetTickSource(std::function<int64_t()> source)
{
    Source() = std::move(source);
}

} // namespace platform
