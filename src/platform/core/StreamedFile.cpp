#include "platform/core/StreamedFile.h"

#include "platform/core/FailureCountdown.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

FailureCountdown writes;

} // namespace

void FailFileWritesAfter(std::optional<int> count)
{
    writes.FailAfter(count);
}

StreamedFile::StreamedFile(const QString& path) : QFile(path) {}

StreamedFile::~StreamedFile()
{
    if (created_)
        Discard();
}

bool StreamedFile::Create()
{
    if (exists() && !QFile::remove(fileName()))
        return false;
    created_ = open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    return created_;
}

bool StreamedFile::Commit()
{
    if (!created_)
        return false;
    const bool flushed = flush() && ::fsync(handle()) == 0;
    close();
    if (!flushed || error() != QFileDevice::NoError) {
        Discard();
        return false;
    }
    created_ = false;
    return true;
}

void StreamedFile::Discard()
{
    close();
    if (created_)
        QFile::remove(fileName());
    created_ = false;
}

qint64 StreamedFile::writeData(const char* data, qint64 length)
{
    if (!writes.NextSucceeds()) {
        setErrorString(QStringLiteral("Write failed"));
        writeFailed_ = true;
        return -1;
    }
    const qint64 offset = pos();
    const qint64 written = QFile::writeData(data, length);
    writeFailed_ = writeFailed_ || written != length;
    // Starts writing the piece back now, so the final flush waits for little.
    if (written > 0)
        ::sync_file_range(handle(), offset, written, SYNC_FILE_RANGE_WRITE);
    return written;
}

} // namespace platform
