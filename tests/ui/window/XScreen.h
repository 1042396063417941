#pragma once
// A connection of its own to the X display, for a test thread that watches
// the screen while the GUI thread is busy: it grabs areas of the screen, and
// lays a window over an area and takes it away again.

#include <QImage>
#include <QRect>

#include <memory>

class XScreen {
public:
    XScreen(); // on $DISPLAY
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool IsOpen() const;
    // What the screen shows in `area` (global coordinates).
    QImage Grab(const QRect& area);
    // Maps a window of one colour over `area`, above every other window.
    void Cover(const QRect& area, QRgb colour);
    // Unmaps and destroys that window again.
    void Uncover();

private:
    struct Connection;
    std::unique_ptr<Connection> x_;
};
