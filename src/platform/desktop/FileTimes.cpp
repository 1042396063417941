#include "platform/desktop/FileTimes.h"

#include "platform/core/Logging.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool SetFileModificationTime(const QString& path, const QDateTime& time)
{
    if (!time.isValid() || path.isEmpty())
        return false;
    // Opening for writing (without truncating) is the permission check the
    // program always made; non-blocking so a FIFO cannot hang the call.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        qCWarning(lcDesktop, "Cannot set the time of %s: %s", qUtf8Printable(path), std::strerror(errno));
        return false;
    }
    const qint64 ms = time.toMSecsSinceEpoch();
    timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    times[1].tv_nsec = static_cast<long>((ms - qint64(times[1].tv_sec) * 1000) * 1000000);
    const bool set = ::futimens(fd, times) == 0;
    if (!set)
        qCWarning(lcDesktop, "Cannot set the time of %s: %s", qUtf8Printable(path), std::strerror(errno));
    ::close(fd);
    return set;
}

} // namespace platform
