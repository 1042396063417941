/*
 * Wraps a QTimer that Rearm starts or stops after each setter, from the enabled flag and the
 * interval.
 */
#include "platform/forms/Timer.h"

namespace platform {

Timer::Timer(QObject* parent) : QObject(parent)
{
    connect(&timer_, &QTimer::timeout, this, &Timer::Tick);
}

void Timer::SetInterval(int32_t milliseconds)
{
    interval_ = milliseconds;
    Rearm();
}

void Timer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    Rearm();
}

void Timer::Rearm()
{
    // start restarts a timer that is already running.
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
    else
        timer_.stop();
}

} // namespace platform
