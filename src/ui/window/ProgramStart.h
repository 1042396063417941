#pragma once
// Bringing the program up: the refusal to run under a 64-bit system, then the
// main window loaded and shown.

#include "ui/window/ProgramLocation.h"
#include "ui/window/frmLumivane.h"

#include <functional>
#include <memory>

namespace ui {

// The original refuses to run under a 64-bit system; here that means a 32-bit
// build on a 64-bit kernel. The native 64-bit build runs.
bool RunsUnder64BitSystem();

struct StartOptions {
    std::function<bool()> is64BitSystem = RunsUnder64BitSystem;
    ProgramLocation location = ProgramLocation::OfExecutable();
    VoiceFactory makeVoice = SystemVoice();
};

// Under a 64-bit system: the refusal message, titled with the executable's
// name, and nullptr; no settings are read and no window is made. Otherwise
// the main window, loaded and shown.
std::unique_ptr<frmLumivane> StartProgram(const StartOptions& options = {});

} // namespace ui
