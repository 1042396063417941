#pragma once
// Where the voice's thread puts a phrase's samples as they are synthesised.

#include <chrono>
#include <cstdint>

namespace platform::speech {

class SoundOutput {
public:
    // When a phrase must have been played out: its playing time and a margin
    // after it started. An output that waits gives up on the phrase by then.
    using Deadline = std::chrono::steady_clock::time_point;

    virtual ~SoundOutput() = default;
    // Takes 16-bit mono samples, waiting while the output cannot take more.
    // False when the output cannot take them at all: the phrase ends there.
    virtual bool Write(const int16_t* samples, int count, Deadline deadline) = 0;
    // After a phrase: waits until what was written has been heard, or drops
    // what is still waiting to be heard when the phrase was cut off.
    virtual void Finish(bool cutOff, Deadline deadline) = 0;
};

} // namespace platform::speech
