#include "platform/core/StreamedFile.h"

#include "platform/core/FileWrites.h"

#include <fcntl.h>
#include <pthread.h>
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
    explicit Writeback(int descriptor) : descriptor_(descriptor), thread_([this] { Run(); })
    {
        // Named, so it can be told apart in the system's list of threads.
        ::pthread_setname_np(thread_.native_handle(), "writeback");
    }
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

StreamedFile::StreamedFile(const QString& path) : file_(path) {}

StreamedFile::~StreamedFile()
{
    if (created_)
        Discard();
}

bool StreamedFile::Create()
{
    if (file_.isOpen())
        return false;
    if (file_.exists() && !file_.remove()) {
        setErrorString(file_.errorString());
        return false;
    }
    created_ = file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    if (!created_) {
        setErrorString(file_.errorString());
        return false;
    }
    writeback_ = std::make_unique<Writeback>(file_.handle());
    return open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool StreamedFile::Commit()
{
    if (!created_)
        return false;
    writeback_.reset();
    const bool flushed = file_.flush() && ::fsync(file_.handle()) == 0;
    CloseFile();
    if (!flushed || file_.error() != QFileDevice::NoError) {
        Discard();
        return false;
    }
    created_ = false;
    return true;
}

void StreamedFile::Discard()
{
    CloseFile();
    if (created_)
        file_.remove();
    created_ = false;
}

void StreamedFile::CloseFile()
{
    writeback_.reset();
    file_.close();
    close();
}

qint64 StreamedFile::readData(char* /*data*/, qint64 /*maxLength*/)
{
    return -1; // opened for writing only
}

qint64 StreamedFile::writeData(const char* data, qint64 length)
{
    if (const int error = NextWriteError()) {
        setErrorString(qt_error_string(error));
        writeFailed_ = true;
        return -1;
    }
    const qint64 offset = file_.pos();
    if (!WriteAll(data, length, [this](const char* rest, qint64 size) { return file_.write(rest, size); })) {
        setErrorString(file_.errorString());
        writeFailed_ = true;
        return -1;
    }
    // The piece's writeback starts now, so the final flush waits for little.
    if (writeback_)
        writeback_->Start(offset, length);
    return length;
}

} // namespace platform
