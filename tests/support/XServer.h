#pragma once
// A private X server (Xvfb) for one test, optionally managed by Debian's
// openbox (stacking) or i3 (tiling), so the windows a test opens touch
// nobody else's desktop. The processes showing windows on it are ended with
// it.

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A window some client put on the server: its title (_NET_WM_NAME, else
// WM_NAME), the process that owns it (_NET_WM_PID, 0 when unknown), its id
// and where it lies on the root window.
struct ClientWindow {
    QString Title;
    qint64 Pid = 0;
    unsigned long Id = 0;
    QRect Geometry;
};

// Every titled window on the X server at `display` (":N"), framed or not.
QList<ClientWindow> WindowsOn(const QByteArray& display);

// Ends the processes that show windows on the X server at `display`, but
// those in `keep`.
void EndClientsOn(const QByteArray& display, const QList<qint64>& keep);

// The window's WM_CLASS, its instance and class names; empty when it has none.
QStringList WindowClassOf(const QByteArray& display, unsigned long window);

// A left click at `point` inside the window, sent to it as X events (where the
// server has no pointer to move, as under a headless compositor).
void SendClick(const QByteArray& display, unsigned long window, QPoint point);

// Moves the window to `place` on the root window from a connection of its own,
// as a user moving it through the window manager (or another program) does.
void MoveWindowTo(const QByteArray& display, unsigned long window, QPoint place);

// Whether the server offers the Composite extension, and with it the visual
// with alpha that borderless forms take: the server then keeps such a
// window's pixels when another window covers it. Without it every window is
// opaque, and what a covering window leaves is its owner's to repaint.
enum class Composite { On, Off };

class XServer {
public:
    explicit XServer(QSize screen = QSize(320, 240), Composite composite = Composite::On);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool IsRunning() const { return !display_.isEmpty(); }
    // ":N", for DISPLAY.
    QByteArray DisplayName() const { return display_; }

    // Starts the window manager ("openbox" or "i3") on the server with
    // `environment` (DISPLAY is set here) and waits until it manages windows.
    // False when it did not come up.
    bool StartWindowManager(const QString& manager, QProcessEnvironment environment);

    // Every titled window on the server, framed or not.
    QList<ClientWindow> Windows() const;

    // Ends the processes that show windows on the server (not this one).
    void EndClients();

    // Kills the server alone, as its crash or a session killed does: its
    // clients lose their display.
    void Kill();

private:
    QProcess xvfb_;
    QProcess windowManager_;
    QTemporaryDir windowManagerConfig_;
    QByteArray display_;
};

// True while the process runs (a zombie has ended).
bool ProcessRunning(qint64 pid);

} // namespace testsupport
