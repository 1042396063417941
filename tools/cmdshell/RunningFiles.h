#pragma once
// Whether a file belongs to a running program. Linux lets such a file be
// erased at once; the update script relies on the erase failing until the old
// program has ended, as it does where the script comes from.

#include <QString>

// True when `path` is the executable or a mapped library of a running process
// other than this one.
bool IsFileOfRunningProcess(const QString& path);
