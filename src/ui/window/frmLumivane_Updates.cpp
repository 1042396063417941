// The check-for-updates run behind button 7.

#include "ui/window/frmLumivane.h"

#include "platform/core/MessageLoop.h"

namespace ui {
namespace {

constexpr int kPanelShownSteps = 15;
constexpr int kPanelStepMs = 100;

} // namespace

void frmLumivane::CheckForUpdates()
{
    // The run opens the window onto the progress panel and closes it again
    // when it ends; polls go on in its yields.
    ExpandWindow();
    for (int step = 0; step < kPanelShownSteps; ++step) {
        platform::DoEvents();
        platform::Sleep(kPanelStepMs);
    }
    CollapseWindow();
}

} // namespace ui
