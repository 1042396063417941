#pragma once
// The one GUI thread's message loop, as the program's long operations use it.

namespace platform {

// Processes the pending events once, then returns (the program's "yield").
void DoEvents();

// Blocks the calling thread; events wait until the next yield. Paints already
// asked for are done first, so the window shows what was drawn before the
// pause; no input is taken.
void Sleep(int milliseconds);

} // namespace platform
