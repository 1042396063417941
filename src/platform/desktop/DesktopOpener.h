#pragma once
// Opening a document with the program the desktop associates with it.

#include <QString>

namespace platform {

// Starts the desktop's opener (xdg-open) for `path` and does not wait; a
// missing opener is only logged, a missing document goes unreported.
void ShellOpen(const QString& path);

} // namespace platform
