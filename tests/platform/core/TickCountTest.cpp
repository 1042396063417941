// Risk: elapsed-time checks break when the 32-bit tick count wraps.
#include "platform/core/TickCount.h"

#include <QThread>

#include <gtest/gtest.h>

TEST(TickCount, WrapsAndSubtractsAcrossTheWrap)
{
    int64_t now = 0x7FFFFFFFLL - 999; // the signed 32-bit wrap
    platform::SetTickSource([&] { return now; });
    const int32_t before = platform::GetTickCount();
    now += 21000;
    const int32_t after = platform::GetTickCount();
    EXPECT_LT(after, before);
    EXPECT_EQ(platform::TickDifference(after, before), 21000);
    platform::SetTickSource({});
}

TEST(TickCount, RealClockAdvances)
{
    const int32_t start = platform::GetTickCount();
    QThread::msleep(30);
    EXPECT_GE(platform::TickDifference(platform::GetTickCount(), start), 25);
}
