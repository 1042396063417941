// Risk: held paints go out at every step anyway, or stay held past their frame, a pause or a wait for events.
#include "platform/core/MessageLoop.h"
#include "platform/core/PacedPaint.h"
#include "platform/core/TickCount.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The frame length every request below is given, in the same units as the tick source.
constexpr int kFrameMs = 17;

class PacedPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tick source reads `now`, so time moves only when a test adds to it.
        platform::SetTickSource([this] { return now; });
    }
    // Puts the real clock back for later suites.
    void TearDown() override { platform::SetTickSource({}); }

    int64_t now = 5'000'000;
    // Counts how often the paint callback was called.
    int asked = 0;
    platform::PacedPaint paint{[this] { ++asked; }};
};

} // namespace

TEST_F(PacedPaintTest, RequestsWithinAFrameMakeOneHeldPaintThatAPassAfterTheFrameAsksFor)
{
    paint.Request(kFrameMs);
    // The clock has not moved, so this second request falls inside the first one's frame and is
    // held.
    paint.Request(kFrameMs);
    EXPECT_EQ(asked, 1) << "the first request goes through at once, the next is left to the paint asked for";
    paint.Painted();
    platform::PaintNow();
    // Painted after the immediate paint covers the held request, so PaintNow finds nothing to
    // send.
    EXPECT_EQ(asked, 1) << "nothing was held";

    const std::pair<const char*, std::function<void()>> passes[] = {{"DoEvents", platform::DoEvents},
                                                                    {"DoPaintEvents", platform::DoPaintEvents}};
    for (const auto& [name, pass] : passes) {
        SCOPED_TRACE(name);
        const int before = asked;
        now += kFrameMs;
        paint.Request(kFrameMs);
        EXPECT_EQ(asked, before + 1) << "a frame after the last paint: at once";
        paint.Painted();
        const int painted = asked;
        // Five steps of 3 make 15 units since the paint, still inside the frame of 17, so neither
        // pass lets the request through.
        for (int step = 0; step < 5; ++step) {
            now += 3;
            paint.Request(kFrameMs);
            pass();
        }
        EXPECT_EQ(asked, painted) << "held within the frame";
        // Two more units bring the time since the paint to exactly 17.
        now += kFrameMs - 15;
        pass();
        EXPECT_EQ(asked, painted + 1) << "one paint for the frame's requests once it has passed";
        paint.Painted();
        pass();
        EXPECT_EQ(asked, painted + 1);
    }
}

TEST_F(PacedPaintTest, AHeldRequestGoesThroughBeforeAPauseOrABoxAndWhenTheLoopWaits)
{
    const std::pair<const char*, std::function<void()>> waits[] = {
        {"a pause", [] { platform::Sleep(0); }},
        {"a box coming up", platform::PaintNow},
        {"the event loop waiting for events",
         [] {
             QEventLoop loop;
             QTimer::singleShot(30, &loop, &QEventLoop::quit);
             loop.exec();
         }},
    };
    for (const auto& [name, wait] : waits) {
        SCOPED_TRACE(name);
        // A jump far past any frame makes the next request go through at once, so each case starts
        // with a fresh paint.
        now += 1000;
        paint.Request(kFrameMs);
        paint.Painted();
        const int painted = asked;
        paint.Request(kFrameMs);
        ASSERT_EQ(asked, painted);
        // The clock stands still: only the wait lets the request through.
        wait();
        EXPECT_EQ(asked, painted + 1);
        paint.Painted();
        platform::PaintNow();
        EXPECT_EQ(asked, painted + 1) << "nothing was held any more";
    }
}

TEST_F(PacedPaintTest, AHeldRequestGoesWithItsDrawing)
{
    int goneAsked = 0;
    auto gone = std::make_unique<platform::PacedPaint>([&] { ++goneAsked; });
    for (platform::PacedPaint* held : {gone.get(), &paint}) {
        held->Request(kFrameMs);
        held->Painted();
        held->Request(kFrameMs);
    }
    // Destroying a PacedPaint drops its held request; PaintNow then sends only the surviving one,
    // giving asked 2 (one immediate, one held) and goneAsked 1.
    gone.reset();
    platform::PaintNow();
    EXPECT_EQ(goneAsked, 1);
    EXPECT_EQ(asked, 2) << "the others are still let through";
}
