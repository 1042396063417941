#pragma once
// The window system the program's windows live on. The forms runtime takes
// the window's outline (SHAPE), its placement, its drag and the finding of
// other windows from X11, so the program asks Qt for its X11 platform (xcb)
// even in a Wayland session, where XWayland serves it.

namespace platform {

// Call before the application object is made. Asks Qt for the xcb platform
// unless QT_QPA_PLATFORM names one (processes the program starts inherit the
// choice). When no X server answers, says so in one line on standard error,
// with the remedy, and returns false: the program should end there, since Qt
// would abort with a message about its plugins instead.
bool UseX11WindowSystem(const char* programPath);

} // namespace platform
