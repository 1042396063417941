// Entry point for widget tests that look at what reaches a real X screen: the
// tests run on Qt's xcb platform on a private X server that ends with them.
// Where none can start they run offscreen and skip themselves (they check
// QGuiApplication::platformName()).
#include "XServer.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testsupport::XServer server(QSize(1024, 768));
    if (server.IsRunning()) {
        qputenv("DISPLAY", server.DisplayName());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
