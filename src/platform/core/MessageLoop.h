#pragma once
// The one GUI thread's message loop, as the program's long operations use it.

namespace platform {

// Processes the pending events once, then returns (the program's "yield").
void DoEvents();

// Blocks the calling thread; events wait until the next yield.
void Sleep(int milliseconds);

} // namespace platform
