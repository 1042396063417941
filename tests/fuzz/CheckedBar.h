#pragma once
// A progress bar that fails the run when it is set outside 0 to 100.

#include "FuzzInput.h"

#include "app/UserInterface.h"

namespace fuzz {

class CheckedBar final : public ProgressBar {
public:
    void SetValue(int32_t percent) override
    {
        if (percent < 0 || percent > 100)
            Fail(QStringLiteral("the bar was set to %1 %").arg(percent));
    }
};

} // namespace fuzz
