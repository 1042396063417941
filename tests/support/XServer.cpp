/*
 * Runs a private Xvfb, optionally with a window manager, and inspects or drives the windows on any
 * X display through short-lived Xlib connections. Each helper opens its own connection through
 * WithDisplay, which silences X errors while it works, so a window that vanishes mid-query yields
 * empty data instead of ending the test. WindowsOn walks the window tree and reads titles, pids
 * and geometry; EndClientsOn builds on it to end every owning process except those kept. XServer
 * applies these to its own display and ends clients, then the window manager, then the server.
 */
#include "XServer.h"

#include "ServerProcess.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QFile>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <functional>

namespace testsupport {
namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kEndTimeoutMs = 3000;

// Windows may vanish while they are looked at; Xlib's default handler would
// end the test for that.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// Runs `use` on a connection of its own to `display`.
template <typename Result>
Result WithDisplay(const QByteArray& display, Result none, const std::function<Result(Display*)>& use)
{
    Display* x = XOpenDisplay(display.constData());
    if (!x)
        return none;
    const XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    Result result = use(x);
    // XSync flushes the requests and collects their errors while IgnoreXError is still installed;
    // restoring the old handler first would let those late errors reach it.
    XSync(x, False);
    XSetErrorHandler(previous);
    XCloseDisplay(x);
    return result;
}

// The raw items of a window's property of that type, empty when it has none.
QByteArray Property(Display* x, Window w, const char* name, Atom type, int* format = nullptr)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QByteArray bytes;
    // Reads up to 4096 32-bit units (16 KiB) from offset 0 without deleting the property; a
    // missing property or a type mismatch leaves bytes empty.
    if (XGetWindowProperty(x, w, XInternAtom(x, name, False), 0, 4096, False, type, &actualType, &actualFormat, &items,
                           &after, &data)
            == Success
        && data && actualType == type) {
        // Xlib hands out 32-bit items as longs.
        const qsizetype itemSize = actualFormat == 32 ? qsizetype(sizeof(long)) : actualFormat / 8;
        // For example, a _NET_WM_PID of format 32 with one item gives sizeof(long) bytes, 8 on
        // 64-bit Linux.
        bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(items) * itemSize);
        if (format)
            *format = actualFormat;
    }
    if (data)
        XFree(data);
    return bytes;
}

QString TitleOf(Display* x, Window w)
{
    const QByteArray netName = Property(x, w, "_NET_WM_NAME", XInternAtom(x, "UTF8_STRING", False));
    // The UTF-8 _NET_WM_NAME is preferred; WM_NAME is read as Latin-1 only when the former is
    // absent or empty.
    return netName.isEmpty() ? QString::fromLatin1(Property(x, w, "WM_NAME", XA_STRING)) : QString::fromUtf8(netName);
}

qint64 PidOf(Display* x, Window w)
{
    int format = 0;
    const QByteArray pid = Property(x, w, "_NET_WM_PID", XA_CARDINAL, &format);
    // Anything but a single 32-bit item, such as a missing property, gives 0, which EndClientsOn
    // skips.
    return format == 32 && pid.size() == qsizetype(sizeof(long)) ? *reinterpret_cast<const long*>(pid.constData()) : 0;
}

QRect GeometryOf(Display* x, Window w)
{
    XWindowAttributes attributes{};
    Window child = 0;
    int left = 0;
    int top = 0;
    // The window's origin is translated to root coordinates, so a reparented window reports its
    // place on the screen; width and height exclude the border.
    if (!XGetWindowAttributes(x, w, &attributes)
        || !XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &left, &top, &child))
        return QRect();
    return QRect(left, top, attributes.width, attributes.height);
}

void CollectWindows(Display* x, Window parent, int depth, QList<ClientWindow>& found)
{
    Window root = 0;
    Window parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, parent, &root, &parentOfParent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i) {
        const QString title = TitleOf(x, children[i]);
        // Untitled windows are not listed but are still descended into, which is how a titled
        // window inside an untitled parent is reached.
        if (!title.isEmpty())
            found.append({title, PidOf(x, children[i]), children[i], GeometryOf(x, children[i])});
        // Children of the root are at depth 0, so windows at most five levels below the root are
        // examined.
        if (depth < 4)
            CollectWindows(x, children[i], depth + 1, found);
    }
    if (children)
        XFree(children);
}

} // namespace

XServer::XServer(QSize screen, Composite composite)
{
    EndWithThisProcess(xvfb_);
    const QString size = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height());
    // 96 dpi: the program's forms are designed in twips at 15 to the pixel.
    QStringList arguments{"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", size, "-dpi", "96"};
    if (composite == Composite::Off)
        arguments.append({QStringLiteral("-extension"), QStringLiteral("Composite")});
    xvfb_.start(QStringLiteral("Xvfb"), arguments);
    // Reads until a whole line has arrived or nothing comes within 10 s; output "3\n" yields ":3",
    // while a failed start leaves display_ empty and IsRunning false.
    while (xvfb_.waitForReadyRead(kStartTimeoutMs) && !xvfb_.canReadLine()) {}
    const QByteArray number = xvfb_.readLine().trimmed();
    if (!number.isEmpty())
        display_ = ":" + number;
}

XServer::~XServer()
{
    // Clients are ended first, while the server still exists to list their windows; the window
    // manager's pid is spared there and ended separately next.
    EndClients();
    EndServer(windowManager_);
    EndServer(xvfb_);
}

void XServer::Kill()
{
    xvfb_.kill();
    // Unlike the destructor's EndServer, this sends no SIGTERM first, so the server dies at once.
    xvfb_.waitForFinished();
}

bool XServer::StartWindowManager(const QString& manager, QProcessEnvironment environment)
{
    // Each manager names itself on the root window before it has finished
    // starting; openbox leaves a window mapped in between unmapped until some
    // other event wakes it. Both run a command once they manage windows.
    const QString ready = windowManagerConfig_.filePath(QStringLiteral("ready"));
    // The ready file lives in this object's own temporary folder, so its existence is the signal;
    // the path is single-quoted for the shell command.
    const QString signalReady = QStringLiteral("touch '%1'").arg(ready);
    QStringList arguments;
    if (manager == QStringLiteral("openbox")) {
        arguments = {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), signalReady};
    } else if (manager == QStringLiteral("i3")) {
        // A configuration of its own skips i3's first-run wizard and its bar;
        // its first line spares i3 a run of its converter from the old format.
        const QString config = windowManagerConfig_.filePath(QStringLiteral("i3.conf"));
        QFile file(config);
        const QByteArray lines =
            "# i3 config file (v4)\nfont pango:monospace 8\nexec --no-startup-id " + signalReady.toUtf8() + "\n";
        if (!file.open(QIODevice::WriteOnly) || file.write(lines) < 0)
            return false;
        arguments = {QStringLiteral("-c"), config};
    } else {
        // Any other manager name is refused before anything starts.
        return false;
    }
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display_));
    windowManager_.setProcessEnvironment(environment);
    windowManager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    EndWithThisProcess(windowManager_);
    windowManager_.start(manager, arguments);
    // Returns true only once the manager's startup command has created the ready file, within 10
    // s.
    return windowManager_.waitForStarted(kStartTimeoutMs)
           && WaitFor([&] { return QFile::exists(ready); }, kStartTimeoutMs);
}

QList<ClientWindow> XServer::Windows() const
{
    return WindowsOn(display_);
}

void XServer::EndClients()
{
    // processId() is 0 when no window manager was started, and EndClientsOn never acts on a pid of
    // 0.
    if (IsRunning())
        EndClientsOn(display_, {windowManager_.processId()});
}

QList<ClientWindow> WindowsOn(const QByteArray& display)
{
    return WithDisplay<QList<ClientWindow>>(display, {}, [](Display* x) {
        QList<ClientWindow> found;
        CollectWindows(x, DefaultRootWindow(x), 0, found);
        return found;
    });
}

void EndClientsOn(const QByteArray& display, const QList<qint64>& keep)
{
    QList<qint64> pids;
    for (const ClientWindow& window : WindowsOn(display)) {
        // This test process and the kept pids are spared, pid 0 (owner unknown) is skipped, and a
        // pid that owns several windows is listed once.
        const bool ours = window.Pid == QCoreApplication::applicationPid() || keep.contains(window.Pid);
        if (window.Pid > 0 && !ours && !pids.contains(window.Pid))
            pids.append(window.Pid);
    }
    // Every process is signalled before any wait, so they shut down side by side; each then gets
    // up to 3 s before SIGKILL.
    for (qint64 pid : pids)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    for (qint64 pid : pids) {
        if (!WaitFor([&] { return !ProcessRunning(pid); }, kEndTimeoutMs))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

QStringList WindowClassOf(const QByteArray& display, unsigned long window)
{
    return WithDisplay<QStringList>(display, {}, [window](Display* x) {
        // Two strings, each ending in a null byte.
        QByteArray names = Property(x, window, "WM_CLASS", XA_STRING);
        // Example: "app\0App\0" loses its final null and splits into ["app", "App"]; without the
        // chop the split would add an empty third name.
        if (names.endsWith('\0'))
            names.chop(1);
        QStringList found;
        if (!names.isEmpty()) {
            for (const QByteArray& name : names.split('\0'))
                found.append(QString::fromLatin1(name));
        }
        return found;
    });
}

void SendClick(const QByteArray& display, unsigned long window, QPoint point)
{
    WithDisplay<bool>(display, false, [&](Display* x) {
        // A press and then a release make one click; the release's state carries Button1Mask
        // because the button is down at that moment.
        for (const bool press : {true, false}) {
            XEvent event{};
            event.xbutton.type = press ? ButtonPress : ButtonRelease;
            event.xbutton.window = window;
            event.xbutton.root = DefaultRootWindow(x);
            event.xbutton.time = CurrentTime;
            // x and y are relative to the window; x_root and y_root stay 0.
            event.xbutton.x = point.x();
            event.xbutton.y = point.y();
            event.xbutton.same_screen = True;
            event.xbutton.button = Button1;
            event.xbutton.state = press ? 0 : Button1Mask;
            // With propagate set, the event goes to the nearest ancestor that selects it when the
            // window itself does not.
            XSendEvent(x, window, True, press ? ButtonPressMask : ButtonReleaseMask, &event);
        }
        return true;
    });
}

void MoveWindowTo(const QByteArray& display, unsigned long window, QPoint place)
{
    WithDisplay<bool>(display, false, [&](Display* x) {
        // WithDisplay's XSync sends the move before the connection closes.
        XMoveWindow(x, window, place.x(), place.y());
        return true;
    });
}

bool ProcessRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ...": the state follows the name's closing parenthesis.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    // Example: "42 (a) b) S 1 ..." — lastIndexOf finds the name's last parenthesis, close+2 is the
    // state S, and the call returns true; a vanished process has no file and gives false.
    return close >= 0 && line.size() > close + 2 && line[close + 2] != 'Z';
}

} // namespace testsupport
