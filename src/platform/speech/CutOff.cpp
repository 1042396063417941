/*
 * Pairs an atomic flag with an eventfd so that a cut-off can be checked cheaply between buffers
 * and also woken on by poll(). Set raises the flag and then bumps the counter, so every poll on
 * the descriptor wakes; Clear drains the counter and then lowers the flag. WaitUntil polls in
 * rounds until its time runs out or the flag is seen.
 */
#include "platform/speech/CutOff.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform::speech {

using Clock = std::chrono::steady_clock;

// Non-blocking, so that Clear's read on a zero counter returns at once instead of hanging the
// voice's thread.
CutOff::CutOff() : descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CutOff::~CutOff()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void CutOff::Set()
{
    // The flag goes up before the write, so a waiter woken by the write already sees it set.
    set_ = true;
    const uint64_t one = 1;
    // Fails only on a full count, which is readable anyway.
    [[maybe_unused]] const ssize_t written = descriptor_ >= 0 ? ::write(descriptor_, &one, sizeof one) : 0;
}

void CutOff::Clear()
{
    uint64_t count = 0;
    // Fails only when not set, with nothing to read.
    [[maybe_unused]] const ssize_t taken = descriptor_ >= 0 ? ::read(descriptor_, &count, sizeof count) : 0;
    set_ = false;
}

bool CutOff::WaitUntil(Clock::time_point until) const
{
    pollfd cutOff{descriptor_, POLLIN, 0};
    while (!set_) {
        // Rounded up, so 0.4 ms left becomes a 1 ms poll rather than a 0 ms one that would spin
        // until `until`.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0)
            break;
        // An interrupted poll goes round again; any other poll failure ends the wait early.
        if (::poll(&cutOff, 1, int(left.count())) < 0 && errno != EINTR)
            break;
    }
    return set_;
}

} // namespace platform::speech
