/*
 * Maps a borderless window of one colour over part of the screen on an X connection of its own,
 * and destroys the window and closes that connection when the object ends.
 */
#include "ScreenCover.h"

#include <X11/Xlib.h>

namespace testsupport {

ScreenCover::ScreenCover(const QRect& area, QRgb colour)
{
    Display* display = XOpenDisplay(nullptr);
    display_ = display;
    // Without a connection the object does nothing; the destructor checks for the same null before
    // touching the window.
    if (!display)
        return;
    XSetWindowAttributes attributes{};
    // Override-redirect keeps any window manager from framing, moving or restacking the window.
    attributes.override_redirect = True;
    attributes.background_pixel = colour & 0xFFFFFF; // the 24-bit TrueColor screen of the screen suites
    window_ = XCreateWindow(display, DefaultRootWindow(display), area.x(), area.y(),
                            static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()), 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window_);
    XSync(display, False);
}

ScreenCover::~ScreenCover()
{
    auto* display = static_cast<Display*>(display_);
    if (!display)
        return;
    XDestroyWindow(display, window_);
    XCloseDisplay(display);
}

} // namespace testsupport
