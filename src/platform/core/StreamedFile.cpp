#include "platform/core/StreamedFile.h"

#include "platform/core/FileWrites.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

// Starts the writeback of the written bytes from a thread of its own:
// starting it does the kernel's work on every page, which the writer would
// otherwise wait for between its pieces. What has not been started when the
// file ends is left to the commit's fsync.
class StreamedFile::Writeback {
public:
    explicit Writeback(int descriptor) : descriptor_(descriptor), thread_([this] { Run(); }) {}
    ~Writeback()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    Writeback(const Writeback&) = delete;
    Writeback& operator=(const Writeback&) = delete;

    void Start(qint64 offset, qint64 length)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Pieces follow each other: one range covers all not yet started.
            begin_ = end_ > begin_ ? std::min(begin_, offset) : offset;
            end_ = std::max(end_, offset + length);
        }
        wake_.notify_one();
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return ending_ || end_ > begin_; });
            if (ending_)
                return;
            const qint64 begin = std::exchange(begin_, end_);
            const qint64 end = end_;
            lock.unlock();
            ::sync_file_range(descriptor_, begin, end - begin, SYNC_FILE_RANGE_WRITE);
            lock.lock();
        }
    }

    const int descriptor_;
    std::mutex mutex_;
    std::condition_variable wake_;
    qint64 begin_ = 0; // the range written and not yet started
    qint64 end_ = 0;
    bool ending_ = false;
    std::thread thread_; // last: it runs on the members above
};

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
    if (created_)
        writeback_ = std::make_unique<Writeback>(handle());
    return created_;
}

bool StreamedFile::Commit()
{
    if (!created_)
        return false;
    writeback_.reset();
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
    writeback_.reset();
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
    // The piece's writeback starts now, so the final flush waits for little.
    if (writeback_)
        writeback_->Start(offset, length);
    return length;
}

} // namespace platform
