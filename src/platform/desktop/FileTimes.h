#pragma once
// Stamping an existing file with a modification time.

#include <QDateTime>
#include <QString>

namespace platform {

// Sets the last-write time of the existing file at `path` (which must be
// openable for writing); its access time stays. False when the file is
// missing, cannot be written, or the time is invalid.
bool SetFileModificationTime(const QString& path, const QDateTime& time);

} // namespace platform
