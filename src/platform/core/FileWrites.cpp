#include "platform/core/FileWrites.h"

#include "platform/core/FailureCountdown.h"

namespace platform {
namespace {

FailureCountdown writes;

} // namespace

bool WriteAll(const char* data, qint64 length, const std::function<qint64(const char*, qint64)>& writeOnce)
{
    qint64 done = 0;
    while (done < length) {
        // A write that takes nothing would never end, with or without a reason.
        const qint64 written = writeOnce(data + done, length - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

int NextWriteError()
{
    return writes.NextError();
}

void FailFileWritesAfter(std::optional<int> count, int error)
{
    writes.FailAfter(count, error);
}

} // namespace platform
