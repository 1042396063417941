#pragma once
// Where the voice's thread puts a phrase's samples as they are synthesised.

#include <cstdint>

namespace platform::speech {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Takes 16-bit mono samples, waiting while the output cannot take more.
    // False when the output cannot take them at all: the phrase ends there.
    virtual bool Write(const int16_t* samples, int count) = 0;
    // After a phrase: waits until what was written has been heard, or drops
    // what is still waiting to be heard when the phrase was cut off.
    virtual void Finish(bool cutOff) = 0;
};

} // namespace platform::speech
