/*
 * Keeps a second Xlib connection on $DISPLAY, separate from Qt's. Grab reads root-window pixels,
 * and Cover and Uncover manage one covering window whose id Connection keeps, with 0 meaning none.
 */
#include "XScreen.h"

// After Qt's headers: Xlib's macros would clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

struct XScreen::Connection {
    Display* display = nullptr;
    Window cover = 0;
};

XScreen::XScreen()
    : x_(std::make_unique<Connection>())
{
    x_->display = XOpenDisplay(nullptr);
}

XScreen::~XScreen()
{
    // With no display open there is nothing to uncover or close.
    if (!x_->display)
        return;
    Uncover();
    XCloseDisplay(x_->display);
}

bool XScreen::IsOpen() const
{
    return x_->display != nullptr;
}

QImage XScreen::Grab(const QRect& area)
{
    Display* d = x_->display;
    // XGetImage returns null on failure; the grab then comes back black at the requested size.
    XImage* image =
        XGetImage(d, DefaultRootWindow(d), area.x(), area.y(), area.width(), area.height(), AllPlanes, ZPixmap);
    QImage grabbed(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x)
            grabbed.setPixel(x, y, image ? QRgb(XGetPixel(image, x, y) & 0xFFFFFF) : 0);
    }
    if (image)
        XDestroyImage(image);
    return grabbed;
}

void XScreen::Cover(const QRect& area, QRgb colour)
{
    Display* d = x_->display;
    XSetWindowAttributes attributes{};
    // override_redirect keeps the window manager from moving or framing the cover.
    attributes.override_redirect = True;
    attributes.background_pixel = colour & 0xFFFFFF; // a 24-bit TrueColor screen
    x_->cover = XCreateWindow(d, DefaultRootWindow(d), area.x(), area.y(), area.width(), area.height(), 0,
                              CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                              &attributes);
    XMapRaised(d, x_->cover);
    // XSync waits for the server to handle the map, so the cover is up when Cover returns.
    XSync(d, False);
}

void XScreen::Uncover()
{
    if (!x_->cover)
        return;
    XDestroyWindow(x_->display, x_->cover);
    XSync(x_->display, False);
    x_->cover = 0;
}
