#pragma once
// A phrase's cut-off, set by a purge or the voice's end. The voice's thread
// looks at it between buffers, and every wait of the sound device waits on it
// too, so that a wait ends at once when it is set rather than at its next
// slice.

#include <atomic>
#include <chrono>

namespace platform::speech {

class CutOff {
public:
    CutOff();
    ~CutOff();
    CutOff(const CutOff&) = delete;
    CutOff& operator=(const CutOff&) = delete;

    void Set();
    void Clear();
    bool IsSet() const { return set_; }

    // Readable while set, for a poll beside other descriptors; -1 where none
    // could be made, which poll() skips (the waits then end at their time).
    int Descriptor() const { return descriptor_; }

    // Waits until `until` or the cut-off; true when cut off.
    bool WaitUntil(std::chrono::steady_clock::time_point until) const;

private:
    std::atomic<bool> set_{false};
    int descriptor_;
};

} // namespace platform::speech
