#pragma once
// The one GUI thread's message loop, as the program's long operations use it.

namespace platform {

// Processes the pending events once, then returns (the program's "yield"),
// input left queued by paint-only passes included. Paints held to the
// screen's pace whose frame has passed are asked for first (PacedPaint.h).
void DoEvents();

// Processes pending paint and expose events (and posted events) once, but no
// user input, timers or sockets: for waits between a long operation's yields
// that must keep the window drawn without starting anything new there. Held
// paints whose frame has passed are asked for first.
void DoPaintEvents();

// Performs the paints asked for, held ones included, and nothing else: before
// a pause or a modal box, so the screen shows what was drawn before it.
void PaintNow();

// Blocks the calling thread; events wait until the next yield. The paints
// are done first (PaintNow), so the window shows what was drawn before the
// pause; no input is taken.
void Sleep(int milliseconds);

} // namespace platform
