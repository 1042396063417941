// Risk: the help window is not found or not closed before its file is
// replaced, or a missing display or window manager crashes the program.
#include "platform/desktop/WindowFinder.h"
#include "platform/desktop/WindowTitle.h"

#include "XServer.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

// After gtest, whose names Xlib's macros would clash with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>

using platform::RequestTopLevelWindowClose;
using platform::WindowCloseRequest;
using platform::WindowExists;

namespace {

// A private X server for this suite, so the windows and the pretended window
// manager below touch nobody else's desktop.
class WindowFinderTest : public ::testing::Test {
protected:
    // One server serves the whole suite; without Xvfb, or if it fails to start, `display` stays
    // empty and every test skips.
    static void SetUpTestSuite()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return;
        server = new testsupport::XServer;
        if (server->IsRunning())
            display = server->DisplayName();
    }

    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        if (display.isEmpty())
            GTEST_SKIP() << "no X server (Xvfb) to test against";
        // DISPLAY is set so the code under test connects to this private server rather than the
        // user's.
        qputenv("DISPLAY", display);
        // The test's own connection, separate from any the code under test opens.
        x = XOpenDisplay(display.constData());
        ASSERT_NE(x, nullptr);
        root = DefaultRootWindow(x);
    }

    void TearDown() override
    {
        if (!x)
            return;
        // Removes the pretended window manager's root properties so the next test starts with
        // none.
        XDeleteProperty(x, root, AtomNamed("_NET_SUPPORTING_WM_CHECK"));
        XDeleteProperty(x, root, AtomNamed("_NET_SUPPORTED"));
        XCloseDisplay(x); // its windows go with it
    }

    // False makes the server create the atom if it does not exist yet.
    Atom AtomNamed(const char* name) { return XInternAtom(x, name, False); }

    // The title goes into _NET_WM_NAME as UTF-8 or into WM_NAME as Latin-1; deleteProtocol lists
    // WM_DELETE_WINDOW among the window's protocols.
    Window CreateWindow(Window parent, const QString& title, bool deleteProtocol, bool utf8Title = false)
    {
        const Window w = XCreateSimpleWindow(x, parent, 0, 0, 50, 50, 0, 0, 0);
        if (utf8Title) {
            const QByteArray name = title.toUtf8();
            XChangeProperty(x, w, AtomNamed("_NET_WM_NAME"), AtomNamed("UTF8_STRING"), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(name.constData()), int(name.size()));
        } else if (!title.isEmpty()) {
            XStoreName(x, w, title.toLatin1().constData());
        }
        if (deleteProtocol) {
            Atom protocol = AtomNamed("WM_DELETE_WINDOW");
            XSetWMProtocols(x, w, &protocol, 1);
        }
        XMapWindow(x, w);
        // XSync makes the window and its properties exist on the server before the code under test
        // looks from its own connection.
        XSync(x, False);
        return w;
    }

    // Pretends a window manager runs: a live check window (or a stale one)
    // and _NET_CLOSE_WINDOW among the supported requests.
    void PretendWindowManager(bool alive)
    {
        const Window check = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
        // A live manager's check window points to itself; a stale one points to root, so the check
        // no longer matches.
        const Window self = alive ? check : root;
        XChangeProperty(x, check, AtomNamed("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&self), 1);
        XChangeProperty(x, root, AtomNamed("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
        Atom supported = AtomNamed("_NET_CLOSE_WINDOW");
        XChangeProperty(x, root, AtomNamed("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&supported), 1);
        // Requests of the _NET_CLOSE_WINDOW kind are sent to the root window with substructure
        // masks, so selecting SubstructureNotify here lets this connection receive them.
        XSelectInput(x, root, SubstructureNotifyMask);
        XSync(x, False);
    }

    // The client message that reached this connection. The request's sender
    // synced with the server before returning, so one round trip here
    // brings in everything it sent.
    std::optional<XClientMessageEvent> NextClientMessage()
    {
        XSync(x, False);
        // Events other than client messages, such as map notices, are skipped.
        while (XPending(x)) {
            XEvent event;
            XNextEvent(x, &event);
            if (event.type == ClientMessage)
                return event.xclient;
        }
        return std::nullopt;
    }

    // Shared by every test of the suite and deleted once in TearDownTestSuite.
    static inline testsupport::XServer* server = nullptr;
    static inline QByteArray display;
    Display* x = nullptr;
    Window root = 0;
};

} // namespace

TEST(WindowTitle, IsTheTitleItselfOrTheTitleAfterAViewersName)
{
    const QString help = QStringLiteral("Lumivane Upgrade Help");
    const struct {
        const char* windowTitle;
        bool shows;
    } cases[] = {
        {"Lumivane Upgrade Help", true},
        {"xCHM v. 1.35: Lumivane Upgrade Help", true},
        {"A: B: Lumivane Upgrade Help", true},
        {": Lumivane Upgrade Help", false},
        {"xCHM:Lumivane Upgrade Help", false},
        {"xCHM - Lumivane Upgrade Help", false},
        {"xCHM v. 1.35: Lumivane Upgrade Help (2)", false},
        {"xCHM v. 1.35: lumivane upgrade help", false},
        {"Lumivane Upgrade", false},
        {"Old Lumivane Upgrade Help", false},
        {"", false},
    };
    // The title must follow a non-empty prefix ending in ": " exactly, with nothing after it and
    // with the same case.
    for (const auto& c : cases)
        EXPECT_EQ(platform::TitleShows(QString::fromUtf8(c.windowTitle), help), c.shows) << c.windowTitle;
    // Two empty strings count as shown, but a prefix with an empty title does not.
    EXPECT_TRUE(platform::TitleShows(QString(), QString()));
    EXPECT_FALSE(platform::TitleShows(QStringLiteral("Viewer: "), QString()));
}

TEST_F(WindowFinderTest, FindsTopLevelWindowsByTitle)
{
    CreateWindow(root, QStringLiteral("Lumivane Upgrade Help"), true);
    // A viewer's window showing a document titled so.
    CreateWindow(root, QStringLiteral("Viewer 1.0: Hilfe \u00fcber \u0416"), true, true);
    // A window manager's frame holds the application's window.
    const Window frame = CreateWindow(root, QString(), false);
    const Window framed = CreateWindow(frame, QStringLiteral("Framed"), true);
    // WM_STATE marks `framed` as a client window in normal state, the way a window manager would.
    const long normalState[2] = {1, 0};
    XChangeProperty(x, framed, AtomNamed("WM_STATE"), AtomNamed("WM_STATE"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(normalState), 2);
    XSync(x, False);

    EXPECT_TRUE(WindowExists(QStringLiteral("Lumivane Upgrade Help")));
    // Found by the title after the viewer's name, read from the UTF-8 property.
    EXPECT_TRUE(WindowExists(QStringLiteral("Hilfe \u00fcber \u0416")));
    EXPECT_TRUE(WindowExists(QStringLiteral("Viewer 1.0: Hilfe \u00fcber \u0416")));
    // Only the whole title after the prefix counts, not a leading part of it.
    EXPECT_FALSE(WindowExists(QStringLiteral("Hilfe")));
    EXPECT_TRUE(WindowExists(QStringLiteral("Framed")));
    EXPECT_FALSE(WindowExists(QStringLiteral("Lumivane Upgrade")));
    EXPECT_FALSE(WindowExists(QStringLiteral("lumivane upgrade help")));
    EXPECT_EQ(RequestTopLevelWindowClose(QStringLiteral("No Such Window")), WindowCloseRequest::NoWindow);
}

TEST_F(WindowFinderTest, CloseGoesToTheWindowManagerOrTheWindowItself)
{
    const struct {
        const char* name;
        // With a stale check window the code must behave as with no manager.
        int manager; // 0 none, 1 running, 2 gone (its check window no longer answers)
        bool deleteProtocol;
        WindowCloseRequest result;
        const char* message; // the client message expected, if any
        const char* title = "Help";
    } cases[] = {
        {"no manager", 0, true, WindowCloseRequest::Sent, "WM_PROTOCOLS"},
        {"no manager, a viewer's window", 0, true, WindowCloseRequest::Sent, "WM_PROTOCOLS", "Viewer 1.0: Help"},
        {"manager", 1, true, WindowCloseRequest::Sent, "_NET_CLOSE_WINDOW"},
        {"manager, a viewer's window", 1, true, WindowCloseRequest::Sent, "_NET_CLOSE_WINDOW", "Viewer 1.0: Help"},
        {"manager gone", 2, true, WindowCloseRequest::Sent, "WM_PROTOCOLS"},
        {"cannot be asked", 0, false, WindowCloseRequest::Failed, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds its own check window; the one from an earlier case is removed at the end
        // of that case.
        if (c.manager)
            PretendWindowManager(c.manager == 1);
        const Window help = CreateWindow(root, QString::fromLatin1(c.title), c.deleteProtocol);

        EXPECT_EQ(RequestTopLevelWindowClose(QStringLiteral("Help")), c.result);
        const std::optional<XClientMessageEvent> message = NextClientMessage();
        // ASSERT so a missing message ends the case before it is dereferenced.
        ASSERT_EQ(message.has_value(), c.message != nullptr);
        if (message) {
            EXPECT_EQ(message->message_type, AtomNamed(c.message));
            EXPECT_EQ(message->window, help);
            if (c.manager != 1) {
                // A WM_PROTOCOLS message carries WM_DELETE_WINDOW as its first data value; the
                // _NET_CLOSE_WINDOW message sent to a live manager is not checked for it.
                EXPECT_EQ(static_cast<Atom>(message->data.l[0]), AtomNamed("WM_DELETE_WINDOW"));
            }
        }
        XDestroyWindow(x, help);
        // Deleting the check property is enough to end the pretended manager for the next case;
        // the left-over _NET_SUPPORTED is removed in TearDown.
        XDeleteProperty(x, root, AtomNamed("_NET_SUPPORTING_WM_CHECK"));
        XSelectInput(x, root, NoEventMask);
        XSync(x, False);
    }
}

TEST(WindowFinderWithoutDisplay, ReportsNoWindow)
{
    const QByteArray saved = qgetenv("DISPLAY");
    // No server answers on this display number, so the connection fails.
    qputenv("DISPLAY", ":65000"); // no server answers there
    EXPECT_FALSE(WindowExists(QStringLiteral("Help")));
    EXPECT_EQ(RequestTopLevelWindowClose(QStringLiteral("Help")), WindowCloseRequest::NoWindow);
    // An unset DISPLAY must also give no window rather than a crash.
    qunsetenv("DISPLAY");
    EXPECT_FALSE(WindowExists(QStringLiteral("Help")));
    // Restores the value saved above for later tests.
    qputenv("DISPLAY", saved);
}
