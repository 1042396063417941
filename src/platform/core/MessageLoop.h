#pragma once
// The one GUI thread's message loop, as the program's long operations use it.

namespace platform {

// Processes the pending events once, then returns (the program's "yield"),
// input left queued by paint-only passes included.
void DoEvents();

// Processes pending paint and expose events (and posted events) once, but no
// user input, timers or sockets: for waits between a long operation's yields
// that must keep the window drawn without starting anything new there.
void DoPaintEvents();

// Blocks the calling thread; events wait until the next yield. Paints already
// asked for are done first, so the window shows what was drawn before the
// pause; no input is taken.
void Sleep(int milliseconds);

} // namespace platform
