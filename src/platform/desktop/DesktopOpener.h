#pragma once
// Opening a document with the program the desktop associates with it.

#include <QString>

namespace platform {

// Starts the desktop's opener (xdg-open) for `path` and does not wait; a
// missing opener is only logged, a missing document goes unreported. The
// opener's environment asks GTK and Qt for X11 (GDK_BACKEND, QT_QPA_PLATFORM).
void ShellOpen(const QString& path);

} // namespace platform
