#pragma once
// A file written piece by piece while its bytes arrive (a download), under
// its own name. Writes are not buffered, so a failed one shows in write()'s
// result at once, with the system's reason; each written piece is handed to
// the disk right away, from a thread of the file's own, so the flush at the
// end has little left to do and the writer does not do the disk's share of
// the work. Writes fail on demand through FailFileWritesAfter
// (platform/core/FileWrites.h).
//
// The file itself is private: that thread works on its descriptor, so only
// Commit, Discard and the destructor close it, each after ending the thread.
// Closing the device (close()) only ends its writes.

#include <QFile>
#include <QIODevice>
#include <QString>

#include <memory>

namespace platform {

class StreamedFile : public QIODevice {
public:
    explicit StreamedFile(const QString& path);
    // Discards a file that was created and not committed.
    ~StreamedFile() override;
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;

    // A new, empty file in place of any earlier one of that name, open for
    // writing; false when the earlier file cannot be removed or the new one
    // cannot be made (errorString() tells why).
    bool Create();
    // Flushes the bytes to disk and closes the file; false (and the file
    // discarded) when they may not all have reached it.
    bool Commit();
    // Closes the file and removes it.
    void Discard();
    // True once a write has not taken all its bytes (errorString() tells why).
    bool WriteFailed() const { return writeFailed_; }

protected:
    qint64 readData(char* data, qint64 maxLength) override;
    qint64 writeData(const char* data, qint64 length) override;

private:
    class Writeback;

    // Ends the writeback thread, then closes the file and the device.
    void CloseFile();

    QFile file_;
    bool created_ = false;
    bool writeFailed_ = false;
    std::unique_ptr<Writeback> writeback_; // while the file is open
};

} // namespace platform
