#pragma once
// The test seam behind "fail after N operations": a number of operations
// succeed, then every further one fails until the count is set again.

#include <optional>

namespace platform {

class FailureCountdown {
public:
    // std::nullopt: nothing fails.
    void FailAfter(std::optional<int> operations) { left_ = operations; }

    // Counts one operation; false when it is to fail.
    bool NextSucceeds()
    {
        if (!left_)
            return true;
        if (*left_ <= 0)
            return false;
        --*left_;
        return true;
    }

private:
    std::optional<int> left_;
};

} // namespace platform
