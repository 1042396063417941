#pragma once
// Whole-file access as the program needs it.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// True when a regular file (or a link to one) exists at `path`.
bool FileExists(const QString& path);

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<QByteArray> ReadWholeFile(const QString& path);

// Hands the file's bytes to `piece` in order, at most `pieceSize` at a time,
// until the file ends or `piece` returns false, so a reader that needs only
// the start of a large file never holds all of it. False when the file cannot
// be opened or read.
bool ReadFileInPieces(const QString& path, qint64 pieceSize, const std::function<bool(const QByteArray&)>& piece);

// Writes `bytes` to a new file beside `path` and puts it in place in one step.
// On any failure (no folder, full disk, no permission) the file that stood at
// `path` stays as it was and no partial file is left behind.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace platform
