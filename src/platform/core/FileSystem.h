#pragma once
// Whole-file access as the program needs it.

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// True when a regular file (or a link to one) exists at `path`.
bool FileExists(const QString& path);

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<QByteArray> ReadWholeFile(const QString& path);

// Writes `bytes` to a new file beside `path` and puts it in place in one step.
// On any failure (no folder, full disk, no permission) the file that stood at
// `path` stays as it was and no partial file is left behind.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace platform
