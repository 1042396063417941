#pragma once
// A sound output a test can hold, as a busy or stuck sound device holds the
// voice's thread: once held, the thread waits in it until the test lets go
// (or, so that a failing test ends, for a minute). For an EspeakVoice made
// with CreateToSink(output.Sink()).

#include "platform/speech/EspeakVoice.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace testsupport {

class HeldSoundOutput {
public:
    platform::SampleSink Sink()
    {
        return [this](const int16_t*, int count) {
            std::unique_lock lock(mutex_);
            if (holding_) {
                waiting_ = true;
                changed_.notify_all();
                if (!changed_.wait_for(lock, std::chrono::minutes(1), [this] { return !holding_; }))
                    gaveUp_ = true;
                waiting_ = false;
            }
            samples_ += size_t(count);
        };
    }
    // Holds the next samples; counts samples afresh.
    void Hold()
    {
        std::lock_guard lock(mutex_);
        holding_ = true;
        samples_ = 0;
    }
    bool WaitUntilThreadWaits()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return waiting_; });
    }
    // The voice's thread is waiting in the output now, and has been ever
    // since it came in.
    bool ThreadStillWaits()
    {
        std::lock_guard lock(mutex_);
        return waiting_ && !gaveUp_;
    }
    void LetGo()
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
        changed_.notify_all();
    }
    size_t Samples()
    {
        std::lock_guard lock(mutex_);
        return samples_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool waiting_ = false;
    bool gaveUp_ = false;
    size_t samples_ = 0;
};

} // namespace testsupport
