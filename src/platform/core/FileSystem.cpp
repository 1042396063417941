#include "platform/core/FileSystem.h"

#include "platform/core/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

std::optional<QByteArray> ReadWholeFile(const QString& path)
{
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        qCWarning(lcCore, "Cannot read %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return std::nullopt;
    }
    return bytes;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    // Unbuffered, so a short write shows in write()'s result: a buffered
    // QSaveFile can fail its final flush and still commit a truncated file.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size();
    if (written && file.commit())
        return true;
    qCWarning(lcCore, "Cannot write %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
    file.cancelWriting();
    return false;
}

} // namespace platform
