#pragma once
// What a top-level window tells the X display server beyond what Qt tells
// it. On other platforms (the offscreen one of the
// tests) each of these does nothing.

class QWidget;

namespace platform {

// Gives the window the screen's default colormap when it uses the screen's
// default visual. Qt makes a colormap of its own for its windows; screen
// captures that rebuild the screen window by window (xwd -root) then take a
// window lying inside another one of the program as part of that other
// window, read it through that window, and get black where the first one
// covers it.
void UseScreenColormap(QWidget& window);

// Tells the window manager that the window is a box of fixed size: it can be
// moved and closed, not resized, minimised or maximised. The Motif hints say
// so for managers that follow them; managers that take those buttons away
// only by window type (openbox) read the toolbar type put first in the
// window's type list.
void DeclareFixedBox(QWidget& window);

} // namespace platform
