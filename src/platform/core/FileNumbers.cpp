/*
 * Keeps a process-wide map from numbers to open QFile objects; an open takes the lowest free
 * number, and a close erases the map entry, which destroys and closes the file. Each open, seek
 * and read first asks a shared failure countdown, so tests can make it fail with a chosen errno.
 * Every failure is logged with the operation, the path and the reason.
 */
#include "platform/core/FileNumbers.h"

#include "platform/core/FailureCountdown.h"
#include "platform/core/Logging.h"

#include <QFile>

#include <map>
#include <memory>

namespace platform {
namespace {

constexpr int16_t kFirstNumber = 1;
constexpr int16_t kLastNumber = 255;

std::map<int16_t, std::unique_ptr<QFile>>& OpenFiles()
{
    // Built on first use; a file stays open until closed or the process ends.
    static std::map<int16_t, std::unique_ptr<QFile>> files;
    return files;
}

// Counts against the test seam for failing operations.
FailureCountdown& Operations()
{
    static FailureCountdown countdown;
    return countdown;
}

QFile* Find(int16_t number)
{
    const auto found = OpenFiles().find(number);
    return found == OpenFiles().end() ? nullptr : found->second.get();
}

// The reason an injected failure gives, or nothing when the operation is to
// go ahead.
std::optional<QString> InjectedFailure()
{
    // Each call counts one operation against the countdown, whether or not it then fails.
    const int error = Operations().NextError();
    return error == 0 ? std::nullopt : std::optional<QString>(qt_error_string(error));
}

// "Cannot <operation> <path>: <reason>"
void WarnFailure(const QString& operation, const QString& path, const QString& reason)
{
    qCWarning(lcCore, "Cannot %s %s: %s", qUtf8Printable(operation), qUtf8Printable(path), qUtf8Printable(reason));
}

QString SeekOperation(int64_t offset)
{
    return QStringLiteral("move to byte %1 of").arg(offset);
}

QString ReadOperation(int64_t count)
{
    return QStringLiteral("read %1 bytes of").arg(count);
}

} // namespace

int16_t OpenNumberedFile(const QString& path)
{
    int16_t number = kFirstNumber;
    // A linear scan from 1: with 1 and 2 open the next file gets 3; after 1 closes, the next gets
    // 1 again.
    while (number <= kLastNumber && Find(number))
        ++number;
    if (number > kLastNumber) {
        WarnFailure(QStringLiteral("open"), path, QStringLiteral("every file number is taken"));
        return 0;
    }
    // Checked after the number search, so a full table never uses up the countdown.
    if (const std::optional<QString> failure = InjectedFailure()) {
        WarnFailure(QStringLiteral("open"), path, *failure);
        return 0;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        WarnFailure(QStringLiteral("open"), path, file->errorString());
        return 0;
    }
    // Stored only after a successful open, so a failed open leaves no entry behind.
    OpenFiles().emplace(number, std::move(file));
    return number;
}

bool CloseNumberedFile(int16_t number)
{
    // Erasing destroys the owning pointer, which closes the file.
    return OpenFiles().erase(number) > 0;
}

bool SeekNumberedFile(int16_t number, int64_t offset)
{
    QFile* file = Find(number);
    // An unknown number or negative offset fails without a warning and without counting as an
    // operation.
    if (!file || offset < 0)
        return false;
    if (const std::optional<QString> failure = InjectedFailure()) {
        WarnFailure(SeekOperation(offset), file->fileName(), *failure);
        return false;
    }
    if (!file->seek(offset)) {
        WarnFailure(SeekOperation(offset), file->fileName(), file->errorString());
        return false;
    }
    return true;
}

std::optional<QByteArray> ReadNumberedFile(int16_t number, int64_t count)
{
    QFile* file = Find(number);
    if (!file || count < 0)
        return std::nullopt;
    if (const std::optional<QString> failure = InjectedFailure()) {
        WarnFailure(ReadOperation(count), file->fileName(), *failure);
        return std::nullopt;
    }
    QByteArray bytes = file->read(count);
    // On a short read the bytes already read are dropped; no device error means the file ended
    // first.
    if (bytes.size() == count)
        return bytes;
    WarnFailure(ReadOperation(count), file->fileName(),
                file->error() == QFileDevice::NoError ? QStringLiteral("the file ends first") : file->errorString());
    return std::nullopt;
}

int64_t NumberedFileSize(int16_t number)
{
    const QFile* file = Find(number);
    // -1 keeps "no open file" apart from an empty file's 0.
    return file ? file->size() : -1;
}

int64_t NumberedFilePosition(int16_t number)
{
    const QFile* file = Find(number);
    return file ? file->pos() : -1;
}

void FailFileOperationsAfter(std::optional<int> operations, int error)
{
    Operations().FailAfter(operations, error);
}

} // namespace platform
