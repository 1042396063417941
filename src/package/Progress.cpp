/*
 * Shows done over total as a capped percentage, then runs pending events once.
 */
#include "package/Progress.h"

#include "app/NumberText.h"
#include "platform/core/MessageLoop.h"

#include <algorithm>

void UpdateProgress(ProgressBar& bar, int64_t done, int64_t total)
{
    int32_t percent = 0;
    if (total != 0)
        percent = std::min(RoundToInt32(static_cast<double>(done) / total * 100.0), 100);
    bar.SetValue(percent);
    platform::DoEvents();
}
