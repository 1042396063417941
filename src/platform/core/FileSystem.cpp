/*
 * Wraps QFile and QSaveFile for existence checks, whole and piecewise reads, and atomic writes.
 * Reads report failure through the file's error state after the fact, so a missing file and a
 * failed read give the same result. A write goes through an unbuffered QSaveFile, passes the write
 * test seam, is written in full by WriteAll and only then committed; any failure is logged and the
 * temporary file discarded.
 */
#include "platform/core/FileSystem.h"

#include "platform/core/FileWrites.h"
#include "platform/core/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {
namespace {

// Why `bytes` did not all reach the file and take its name; nothing when they did.
std::optional<QString> SaveFailure(QSaveFile& file, const QByteArray& bytes)
{
    // Unbuffered, so a short write shows in write()'s result: a buffered
    // QSaveFile can fail its final flush and still commit a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    // A non-zero error from the test seam fails the save before any byte is written.
    if (const int error = NextWriteError())
        return qt_error_string(error);
    const auto writeOnce = [&file](const char* rest, qint64 size) { return file.write(rest, size); };
    // Commit runs only after every byte was written, so the name never moves to a short file.
    if (!WriteAll(bytes.constData(), bytes.size(), writeOnce) || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace

bool FileExists(const QString& path)
{
    // An empty path is turned away before QFileInfo sees it.
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // isFile excludes directories; QFileInfo follows a link to its target.
    return info.exists() && info.isFile();
}

std::optional<QByteArray> ReadWholeFile(const QString& path)
{
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // A failed open also sets the error, so a missing file gives nothing while an empty file gives
    // empty bytes.
    if (file.error() != QFileDevice::NoError) {
        qCWarning(lcCore, "Cannot read %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return std::nullopt;
    }
    return bytes;
}

bool ReadFileInPieces(const QString& path, qint64 pieceSize, const std::function<bool(const QByteArray&)>& piece)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // Stops on an empty read (end of file or error) or when `piece` declines; 10000 bytes in
        // pieces of 4096 arrive as 4096, 4096 and 1808.
        for (QByteArray bytes = file.read(pieceSize); !bytes.isEmpty() && piece(bytes); bytes = file.read(pieceSize)) {}
    }
    if (file.error() != QFileDevice::NoError) {
        qCWarning(lcCore, "Cannot read %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return false;
    }
    return true;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    const std::optional<QString> failure = SaveFailure(file, bytes);
    if (!failure)
        return true;
    qCWarning(lcCore, "Cannot write %s: %s", qUtf8Printable(path), qUtf8Printable(*failure));
    // Discards the temporary file, so the file at `path` stays as it was.
    file.cancelWriting();
    return false;
}

} // namespace platform
