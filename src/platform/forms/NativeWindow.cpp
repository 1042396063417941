/*
 * Sets X11 window properties and the colormap directly, over the same Xlib connection Qt uses.
 * Each public function first fetches that display and returns with no effect when there is none,
 * as on a non-X11 platform. winId makes the native window exist before its properties are changed.
 * XFlush sends the requests at once instead of leaving them queued in Xlib.
 */
#include "platform/forms/NativeWindow.h"

#include <QGuiApplication>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace platform {
namespace {

// Motif window manager hints: flags, functions, decorations, input mode,
// status (32-bit items, handed to Xlib as longs).
constexpr long kMwmHintsFunctions = 1L << 0;
constexpr long kMwmHintsDecorations = 1L << 1;
constexpr long kMwmFunctionMove = 1L << 2;
constexpr long kMwmFunctionClose = 1L << 5;
constexpr long kMwmDecorBorder = 1L << 1;
constexpr long kMwmDecorTitle = 1L << 3;
constexpr long kMwmDecorMenu = 1L << 4;

// Qt's own connection, so requests keep their order with Qt's drawing.
Display* QtDisplay()
{
    // qGuiApp is null before the application exists, and nativeInterface gives null when the
    // application is not on X11.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

Atom AtomNamed(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

std::vector<Atom> WindowTypes(Display* display, Window window)
{
    std::vector<Atom> types;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Reads at most 32 items. A missing property, or one that is not a list of 32-bit atoms,
    // leaves the result empty; Xlib hands 32-bit items back as longs, which Atom matches.
    if (XGetWindowProperty(display, window, AtomNamed(display, "_NET_WM_WINDOW_TYPE"), 0, 32, False, XA_ATOM,
                           &actualType, &format, &count, &remaining, &data)
            == Success
        && data) {
        if (actualType == XA_ATOM && format == 32) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            types.assign(atoms, atoms + count);
        }
        XFree(data);
    }
    return types;
}

} // namespace

void UseScreenColormap(QWidget& window)
{
    Display* display = QtDisplay();
    if (!display)
        return;
    const auto id = static_cast<Window>(window.winId());
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, id, &attributes))
        return;
    Screen* screen = attributes.screen;
    // Only a window on the default visual can take the default colormap, and one that already has
    // it needs nothing.
    if (attributes.visual != DefaultVisualOfScreen(screen) || attributes.colormap == DefaultColormapOfScreen(screen))
        return;
    XSetWindowColormap(display, id, DefaultColormapOfScreen(screen));
    XFlush(display);
}

void DeclareFixedBox(QWidget& window)
{
    Display* display = QtDisplay();
    if (!display)
        return;
    const auto id = static_cast<Window>(window.winId());

    const Atom motifHints = AtomNamed(display, "_MOTIF_WM_HINTS");
    // The flags mark the functions and decorations fields as valid. The functions allow only move
    // and close; the decorations keep the border, title and menu.
    const long hints[5] = {kMwmHintsFunctions | kMwmHintsDecorations, kMwmFunctionMove | kMwmFunctionClose,
                           kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu, 0, 0};
    XChangeProperty(display, id, motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);

    // The types Qt chose stay behind the toolbar type, for managers without it.
    const Atom toolbar = AtomNamed(display, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    std::vector<Atom> types = WindowTypes(display, id);
    // Erasing before inserting keeps the toolbar type once and first, so a list [DIALOG, NORMAL]
    // becomes [TOOLBAR, DIALOG, NORMAL].
    std::erase(types, toolbar);
    types.insert(types.begin(), toolbar);
    std::vector<long> items(types.begin(), types.end());
    XChangeProperty(display, id, AtomNamed(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
    XFlush(display);
}

} // namespace platform
