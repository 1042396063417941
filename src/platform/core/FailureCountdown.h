#pragma once
// The test seam behind "fail after N operations": a number of operations
// succeed, then every further one fails with the given system error (an errno
// value) until the count is set again.

#include <optional>

namespace platform {

class FailureCountdown {
public:
    // std::nullopt: nothing fails.
    void FailAfter(std::optional<int> operations, int error)
    {
        left_ = operations;
        error_ = error;
    }

    // Counts one operation; the error it is to fail with, or 0 when it succeeds.
    int NextError()
    {
        if (!left_)
            return 0;
        if (*left_ <= 0)
            return error_;
        --*left_;
        return 0;
    }

private:
    std::optional<int> left_;
    int error_ = 0;
};

} // namespace platform
