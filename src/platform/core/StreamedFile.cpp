#include "platform/core/StreamedFile.h"

#include "platform/core/FileWrites.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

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
    if (const int error = NextWriteError()) {
        setErrorString(qt_error_string(error));
        writeFailed_ = true;
        return -1;
    }
    const qint64 offset = pos();
    if (!WriteAll(data, length, [this](const char* rest, qint64 size) { return QFile::writeData(rest, size); })) {
        writeFailed_ = true;
        return -1;
    }
    // Starts writing the piece back now, so the final flush waits for little.
    ::sync_file_range(handle(), offset, length, SYNC_FILE_RANGE_WRITE);
    return length;
}

} // namespace platform
