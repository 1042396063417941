#pragma once
// Ending the program from anywhere, even from inside a modal message box.

#include <functional>

namespace platform {

// Ends the program at once with `status` (non-zero for a failure): no further
// event is processed and control never returns to the caller. Tests substitute
// the action; with a substitute installed this returns after calling it.
void EndProgram(int status);

// Replaces what EndProgram does; an empty function restores the real ending.
void SetEndProgramHandler(std::function<void(int)> handler);

} // namespace platform
