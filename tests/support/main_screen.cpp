// Entry point of the screen suites: a QApplication on the xcb platform, so the
// tests see what reaches a screen, on the display LUMIVANE_SCREEN_WM names:
// a private X server of 1024 x 768 at 24 bits and 96 dpi, bare (empty or
// "none") or managed by "openbox" or "i3", without the Composite extension
// when LUMIVANE_SCREEN_COMPOSITE is "off"; or "weston", a private weston
// with a pointer and keyboard, whose XWayland serves the program as a Wayland
// session does.

#include "ThreadsAtExit.h"
#include "Weston.h"
#include "XServer.h"

#include <QApplication>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

constexpr QSize kScreen(1024, 768);

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // CTest lists the cases at build time; that needs no X server.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    const QString windowManager = qEnvironmentVariable("LUMIVANE_SCREEN_WM");
    std::unique_ptr<testsupport::XServer> server;
    std::unique_ptr<testsupport::Weston> weston;
    QByteArray display;
    if (windowManager == QStringLiteral("weston")) {
        // A seat of its own: the program warps the pointer.
        weston = std::make_unique<testsupport::Weston>(kScreen, testsupport::WestonBackend::Nested);
        if (!weston->IsRunning()) {
            std::fprintf(stderr, "screen tests: weston did not start:\n%s\n", qPrintable(weston->Log()));
            return 1;
        }
        display = weston->XDisplay();
    } else {
        const bool composite = qEnvironmentVariable("LUMIVANE_SCREEN_COMPOSITE") != QStringLiteral("off");
        server = std::make_unique<testsupport::XServer>(kScreen, composite ? testsupport::Composite::On
                                                                           : testsupport::Composite::Off);
        if (!server->IsRunning()) {
            std::fprintf(stderr, "screen tests: Xvfb did not start\n");
            return 1;
        }
        if (!windowManager.isEmpty() && windowManager != QStringLiteral("none")
            && !server->StartWindowManager(windowManager, QProcessEnvironment::systemEnvironment())) {
            std::fprintf(stderr, "screen tests: the window manager %s did not start\n", qPrintable(windowManager));
            return 1;
        }
        display = server->DisplayName();
    }
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    int status = 0;
    {
        QApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    WaitForPoolThreadsToEnd();
    return status;
}
