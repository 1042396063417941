#pragma once
// Top-level windows of the X display found by their title (the rule of
// WindowTitle.h) and asked to close, as the program does with an open help
// window.

#include <QString>

namespace platform {

// True when a top-level window's _NET_WM_NAME or WM_NAME shows `title`
// (TitleShows). False without an X display.
bool WindowExists(const QString& title);

enum class WindowCloseRequest {
    NoWindow, // no such window, or no X display
    Sent,     // the close request went out; the window may still refuse
    Failed,   // the window cannot be asked politely, or sending failed
};

// Asks the window manager to close the window (_NET_CLOSE_WINDOW) or, without
// one, sends the window its delete request (WM_DELETE_WINDOW). Does not wait.
WindowCloseRequest RequestTopLevelWindowClose(const QString& title);

} // namespace platform
