/*
 * Opens a fresh Xlib connection per call, finds a top-level window whose title passes TitleShows,
 * and asks for it to be closed. The search takes each child of the root, or the WM_STATE-marked
 * client beneath a manager frame. Closing goes through a live EWMH window manager with
 * _NET_CLOSE_WINDOW, else straight to the client with WM_DELETE_WINDOW. X errors are only recorded
 * while a connection is open, and any recorded error makes a close request Failed.
 */
#include "platform/desktop/WindowFinder.h"

#include "platform/desktop/WindowTitle.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <QByteArray>
#include <QList>

#include <memory>
#include <optional>

namespace platform {
namespace {

// Set by NoteXError and cleared when a connection opens; read after the final XSync of
// RequestTopLevelWindowClose.
bool xErrorSeen = false;

// A window may vanish while it is looked at; Xlib's default handler would end
// the program for that.
int NoteXError(Display*, XErrorEvent*)
{
    xErrorSeen = true;
    return 0;
}

// Owns one display connection for the length of a call; the error handler is swapped in only while
// it is open.
class XConnection {
public:
    XConnection() : display_(XOpenDisplay(nullptr))
    {
        if (display_) {
            // Cleared here so errors from an earlier connection do not count against this one.
            previousHandler_ = XSetErrorHandler(NoteXError);
            xErrorSeen = false;
        }
    }
    ~XConnection()
    {
        if (!display_)
            return;
        // Syncing first lets errors from requests still queued reach NoteXError before the old
        // handler comes back.
        XSync(display_, False);
        XSetErrorHandler(previousHandler_);
        XCloseDisplay(display_);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* get() const { return display_; }
    Atom AtomNamed(const char* name) const { return XInternAtom(display_, name, False); }

private:
    Display* display_;
    XErrorHandler previousHandler_ = nullptr;
};

struct XFreeDeleter {
    void operator()(void* p) const
    {
        if (p)
            XFree(p);
    }
};

// A property's raw items, or nothing when the window lacks it.
std::optional<QByteArray> Property(const XConnection& x, Window w, Atom property, Atom type, int* format = nullptr,
                                   unsigned long* count = nullptr)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    // Reads up to 65536 items (the length is counted in 32-bit units) without deleting the
    // property; a longer one is cut short.
    if (XGetWindowProperty(x.get(), w, property, 0, 65536, False, type, &actualType, &actualFormat, &items, &after,
                           &raw)
        != Success)
        return std::nullopt;
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    // On a type mismatch Xlib reports the real type with no data, so that counts as missing too.
    if (actualType == None || (type != AnyPropertyType && actualType != type))
        return std::nullopt;
    if (format)
        *format = actualFormat;
    if (count)
        *count = items;
    // Xlib hands out 32-bit items as longs.
    const qsizetype itemSize = actualFormat == 32 ? qsizetype(sizeof(long)) : actualFormat / 8;
    // Where long is 8 bytes, 3 format-32 items take 24 bytes, not 12.
    return QByteArray(reinterpret_cast<const char*>(data.get()), qsizetype(items) * itemSize);
}

QList<unsigned long> LongsProperty(const XConnection& x, Window w, Atom property, Atom type)
{
    int format = 0;
    unsigned long count = 0;
    const std::optional<QByteArray> bytes = Property(x, w, property, type, &format, &count);
    QList<unsigned long> values;
    if (!bytes || format != 32)
        return values;
    const auto* longs = reinterpret_cast<const long*>(bytes->constData());
    for (unsigned long i = 0; i < count; ++i)
        values << static_cast<unsigned long>(longs[i]);
    return values;
}

QString OldStyleName(const XConnection& x, Window w)
{
    XTextProperty text{};
    if (!XGetWMName(x.get(), w, &text) || !text.value)
        return QString();
    std::unique_ptr<unsigned char, XFreeDeleter> owner(text.value);
    const QByteArray bytes(reinterpret_cast<const char*>(text.value), qsizetype(text.nitems));
    // XA_STRING is read as Latin-1 and UTF8_STRING as UTF-8; other encodings such as COMPOUND_TEXT
    // go through Xutf8TextPropertyToTextList.
    if (text.encoding == XA_STRING)
        return QString::fromLatin1(bytes);
    if (text.encoding == x.AtomNamed("UTF8_STRING"))
        return QString::fromUtf8(bytes);
    char** list = nullptr;
    int count = 0;
    QString name;
    // Success or a positive count of unconvertible characters still yields text; only the first
    // string is kept.
    if (Xutf8TextPropertyToTextList(x.get(), &text, &list, &count) >= Success && list && count > 0)
        name = QString::fromUtf8(list[0]);
    if (list)
        XFreeStringList(list);
    return name;
}

bool HasTitle(const XConnection& x, Window w, const QString& title)
{
    // The UTF-8 EWMH title is tried first, then WM_NAME, so a window matches if either title
    // passes TitleShows.
    const std::optional<QByteArray> netName = Property(x, w, x.AtomNamed("_NET_WM_NAME"), x.AtomNamed("UTF8_STRING"));
    if (netName && TitleShows(QString::fromUtf8(*netName), title))
        return true;
    return TitleShows(OldStyleName(x, w), title);
}

QList<Window> Children(const XConnection& x, Window w)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    QList<Window> list;
    if (XQueryTree(x.get(), w, &root, &parent, &children, &count) && children) {
        for (unsigned int i = 0; i < count; ++i)
            list << children[i];
        XFree(children);
    }
    return list;
}

// The application's window under a window-manager frame: the first window
// marked with WM_STATE, searched breadth first.
std::optional<Window> ClientBelow(const XConnection& x, Window frame)
{
    const Atom wmState = x.AtomNamed("WM_STATE");
    QList<Window> level = Children(x, frame);
    // Searches at most four levels below the frame; the frame's own WM_STATE is not looked at
    // here.
    for (int depth = 0; depth < 4 && !level.isEmpty(); ++depth) {
        QList<Window> next;
        for (Window w : level) {
            if (Property(x, w, wmState, AnyPropertyType))
                return w;
            next << Children(x, w);
        }
        level = next;
    }
    return std::nullopt;
}

std::optional<Window> FindTopLevel(const XConnection& x, const QString& title)
{
    const Atom wmState = x.AtomNamed("WM_STATE");
    for (Window child : Children(x, DefaultRootWindow(x.get()))) {
        Window candidate = child;
        // A child without WM_STATE is taken as a frame; when nothing below it is marked, the child
        // itself is checked.
        if (!Property(x, child, wmState, AnyPropertyType))
            candidate = ClientBelow(x, child).value_or(child);
        if (HasTitle(x, candidate, title))
            return candidate;
    }
    return std::nullopt;
}

// True when a running window manager (EWMH) takes _NET_CLOSE_WINDOW requests.
bool WindowManagerCloses(const XConnection& x)
{
    const Window root = DefaultRootWindow(x.get());
    const Atom check = x.AtomNamed("_NET_SUPPORTING_WM_CHECK");
    const QList<unsigned long> rootCheck = LongsProperty(x, root, check, XA_WINDOW);
    if (rootCheck.isEmpty())
        return false;
    // A manager that died leaves the root's pointer behind; the check window
    // pointing to itself proves it is alive.
    const QList<unsigned long> selfCheck = LongsProperty(x, rootCheck[0], check, XA_WINDOW);
    if (selfCheck.isEmpty() || selfCheck[0] != rootCheck[0])
        return false;
    return LongsProperty(x, root, x.AtomNamed("_NET_SUPPORTED"), XA_ATOM).contains(x.AtomNamed("_NET_CLOSE_WINDOW"));
}

XEvent MakeClientMessage(Window w, Atom type, long first, long second)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    return event;
}

} // namespace

bool WindowExists(const QString& title)
{
    XConnection x;
    // No display counts as no window.
    return x.get() && FindTopLevel(x, title).has_value();
}

WindowCloseRequest RequestTopLevelWindowClose(const QString& title)
{
    XConnection x;
    if (!x.get())
        return WindowCloseRequest::NoWindow;
    const std::optional<Window> window = FindTopLevel(x, title);
    if (!window)
        return WindowCloseRequest::NoWindow;

    Status sent = 0;
    if (WindowManagerCloses(x)) {
        // EWMH source indication 2 stands for pagers and other tools acting for the user;
        // data.l[0] carries the timestamp.
        constexpr long kSourceUserAction = 2;
        XEvent event = MakeClientMessage(*window, x.AtomNamed("_NET_CLOSE_WINDOW"), CurrentTime, kSourceUserAction);
        sent = XSendEvent(x.get(), DefaultRootWindow(x.get()), False, SubstructureRedirectMask | SubstructureNotifyMask,
                          &event);
    } else {
        const Atom deleteWindow = x.AtomNamed("WM_DELETE_WINDOW");
        const Atom protocols = x.AtomNamed("WM_PROTOCOLS");
        // Without a live manager the client gets the message directly, and only if it lists
        // WM_DELETE_WINDOW in WM_PROTOCOLS.
        if (!LongsProperty(x, *window, protocols, XA_ATOM).contains(deleteWindow))
            return WindowCloseRequest::Failed;
        // ICCCM form: data.l[0] is the WM_DELETE_WINDOW atom and data.l[1] the timestamp.
        XEvent event = MakeClientMessage(*window, protocols, static_cast<long>(deleteWindow), CurrentTime);
        sent = XSendEvent(x.get(), *window, False, NoEventMask, &event);
    }
    // Waits for the server, so any X error the send causes has set xErrorSeen before the result is
    // decided.
    XSync(x.get(), False);
    // Sent only means the server took the event; whether the window then closes is up to its
    // owner.
    return sent && !xErrorSeen ? WindowCloseRequest::Sent : WindowCloseRequest::Failed;
}

} // namespace platform
