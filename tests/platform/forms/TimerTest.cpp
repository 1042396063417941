// Risk: a timer that fires while stopped, does not re-arm, re-enters its own handler, or fires off the GUI thread.
#include "platform/forms/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>

using platform::Timer;

// Steps run in order on one timer: a new timer with interval 0 stays silent, interval 5 arms it,
// disabling silences it but keeps the interval, enabling re-arms it, and interval 0 silences it
// again while Enabled still reads true.
TEST(Timer, FiresOnlyWhileEnabledWithAnInterval)
{
    Timer timer;
    QSignalSpy ticks(&timer, &Timer::Tick);
    EXPECT_TRUE(timer.Enabled()) << "a new timer is enabled with interval 0";
    QTest::qWait(30);
    EXPECT_EQ(ticks.count(), 0);

    bool onGuiThread = false;
    // Each tick overwrites the flag with whether the handler ran on the application's main thread.
    QObject::connect(&timer, &Timer::Tick, [&] { onGuiThread = QThread::currentThread() == qApp->thread(); });
    timer.SetInterval(5);
    EXPECT_TRUE(ticks.wait(1000));
    EXPECT_TRUE(onGuiThread);

    timer.SetEnabled(false);
    ticks.clear();
    QTest::qWait(30);
    EXPECT_EQ(ticks.count(), 0);
    EXPECT_EQ(timer.Interval(), 5);

    timer.SetEnabled(true);
    EXPECT_TRUE(ticks.wait(1000)) << "enabling re-arms";

    timer.SetInterval(0);
    ticks.clear();
    QTest::qWait(30);
    EXPECT_EQ(ticks.count(), 0) << "interval 0 stops it although it stays enabled";
    EXPECT_TRUE(timer.Enabled());
}

// The handler zeroes the interval and disables the timer from inside its own tick. The later 30 ms
// wait spans thirty intervals, which leaves room for an extra tick before the count must be
// exactly 1.
TEST(Timer, AOneShotHandlerThatStopsItselfGetsOneTick)
{
    Timer timer;
    int ticks = 0;
    QObject::connect(&timer, &Timer::Tick, [&] {
        timer.SetInterval(0);
        timer.SetEnabled(false);
        ++ticks;
    });
    timer.SetInterval(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 1000));
    QTest::qWait(30);
    EXPECT_EQ(ticks, 1);
}

TEST(Timer, IsNotReenteredWhileItsHandlerYields)
{
    Timer timer;
    int depth = 0;
    int deepest = 0;
    int ticks = 0;
    // At a 1 ms interval, the 20 ms event-pumping loop gives the timer many chances to fire inside
    // the handler. deepest stays 1 only if no tick starts while another is running.
    QObject::connect(&timer, &Timer::Tick, [&] {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < 20)
            QCoreApplication::processEvents(); // the program's yield
        --depth;
    });
    timer.SetInterval(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000));
    timer.SetEnabled(false);
    EXPECT_EQ(deepest, 1);
}
