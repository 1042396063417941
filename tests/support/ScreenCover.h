#pragma once
// A window of one colour laid over part of the X screen, above every other
// window, as another program's window would lie over the program's; taken
// away again when the object goes. It has an X connection of its own, so a
// test thread can use it while the GUI thread is busy.

#include <QColor>
#include <QRect>

namespace testsupport {

class ScreenCover {
public:
    // Maps the window over `area` (screen coordinates) and waits until the
    // server has it.
    ScreenCover(const QRect& area, QRgb colour);
    // Unmaps it, which exposes what lay below.
    ~ScreenCover();
    ScreenCover(const ScreenCover&) = delete;
    ScreenCover& operator=(const ScreenCover&) = delete;

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
};

} // namespace testsupport
