// Entry point of the screen suites: a private X server of 1024 x 768 at 24
// bits and 96 dpi, managed by openbox when LUMIVANE_SCREEN_WM says so (empty
// or "none": no window manager), and a QApplication on it through the xcb
// platform, so the tests see what reaches a screen.

#include "ThreadsAtExit.h"
#include "XServer.h"

#include <QApplication>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // CTest lists the cases at build time; that needs no X server.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    testsupport::XServer server(QSize(1024, 768));
    if (!server.IsRunning()) {
        std::fprintf(stderr, "screen tests: Xvfb did not start\n");
        return 1;
    }
    const QString windowManager = qEnvironmentVariable("LUMIVANE_SCREEN_WM");
    if (!windowManager.isEmpty() && windowManager != QStringLiteral("none")) {
        if (windowManager != QStringLiteral("openbox")
            || !server.StartWindowManager(QProcessEnvironment::systemEnvironment())) {
            std::fprintf(stderr, "screen tests: the window manager %s did not start\n", qPrintable(windowManager));
            return 1;
        }
    }
    qputenv("DISPLAY", server.DisplayName());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int status = 0;
    {
        QApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    WaitForPoolThreadsToEnd();
    return status;
}
