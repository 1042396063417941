#pragma once
// What the X screen shows, read the two ways screenshots are taken: the root
// window's pixels as the server holds them, and xwd -root, which rebuilds the
// screen window by window. For the screen suites, which run on the xcb
// platform (main_screen.cpp).

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

class QWidget;

namespace testsupport {

// The whole screen, from the root window; of the display named (":N") when
// given, otherwise of this process's.
QImage CaptureScreen(const char* displayName = nullptr);
// The whole screen as `xwd -root` writes it; a null image when xwd fails.
QImage CaptureScreenWithXwd();

// The window's own pixels as the X server holds them for a compositor, with
// their alpha where the window's visual has one (opaque otherwise).
QImage WindowPixels(const QWidget& window);

// The window's inner area on the screen, as the X server places and sizes it.
QRect ScreenRectOf(const QWidget& window);

// Whether `shown` (a piece of the screen) matches `expected` pixel by pixel,
// within `mask` when it is not empty; a little antialiasing may differ.
::testing::AssertionResult SameImage(const QImage& shown, const QImage& expected, const QRegion& mask = {});

// Waits, running the event loop, until both screen captures show the window's
// inner area as the window draws itself (its mask, when it has one, only),
// and says what they showed when they do not.
::testing::AssertionResult ShownOnScreen(QWidget& window);

} // namespace testsupport
