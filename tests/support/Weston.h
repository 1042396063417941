#pragma once
// A private Wayland compositor for one test: weston with its pixman renderer,
// XWayland for X11 clients, and its debug protocol (which lets
// weston-screenshooter read the screen), in a runtime folder of its own, with
// a desktop of one known colour and no panel. It ends with the test process.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

class XServer;

// What weston draws where no window is.
inline constexpr QRgb kWestonDesktopColour = 0xFF3070C0;

// Headless: no input devices, so a pointer warp ends XWayland. Nested: weston
// shows its screen as a window on a private Xvfb, whose pointer and keyboard
// become the session's.
enum class WestonBackend { Headless, Nested };

class Weston {
public:
    explicit Weston(QSize screen, WestonBackend backend = WestonBackend::Headless);
    ~Weston();
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    // True once weston listens for both Wayland and X11 clients; otherwise
    // Log() says why.
    bool IsRunning() const { return !xDisplay_.isEmpty(); }
    QString Log() const;
    // XWayland's display, ":N" (XWayland itself starts at the first client).
    QByteArray XDisplay() const { return xDisplay_; }

    // `base` as a Wayland session hands it to the programs started in it:
    // WAYLAND_DISPLAY, XDG_SESSION_TYPE=wayland, XWayland's DISPLAY and the
    // session's runtime folder, and no toolkit platform chosen by hand.
    QProcessEnvironment SessionEnvironment(QProcessEnvironment base) const;

    // The whole screen as weston-screenshooter saves it, alpha dropped (a
    // screen shows none); a null image when it could not be taken.
    QImage Screenshot() const;

private:
    std::unique_ptr<XServer> nestedIn_;
    QTemporaryDir runtime_;
    QProcess weston_;
    QByteArray xDisplay_;
};

} // namespace testsupport
