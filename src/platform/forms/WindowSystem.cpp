/*
 * Chooses Qt's platform before the application object exists: a QT_QPA_PLATFORM already set is
 * left as it is, an X server that answers makes it xcb, and otherwise one line on standard error
 * names the program and why no server was found.
 */
#include "platform/forms/WindowSystem.h"

#include <QByteArray>
#include <QtGlobal>

#include <X11/Xlib.h>

#include <cstdio>

namespace platform {

bool UseX11WindowSystem(const char* programPath)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    // The display is opened only to learn whether a server answers, and is closed at once.
    if (Display* display = XOpenDisplay(nullptr)) {
        XCloseDisplay(display);
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    const QByteArray path(programPath ? programPath : "");
    // Only the last part of the program's path is shown, so "/usr/bin/app" gives "app".
    const QByteArray program = path.mid(path.lastIndexOf('/') + 1);
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray cause =
        display.isEmpty() ? QByteArray("DISPLAY is not set") : "no X server answers at DISPLAY " + display;
    std::fprintf(stderr,
                 "%s: no X server to show the window on (%s). Start it in a desktop session; "
                 "on a Wayland desktop, install XWayland (Debian: xwayland).\n",
                 program.constData(), cause.constData());
    return false;
}

} // namespace platform
