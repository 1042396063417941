#pragma once
// Writing bytes into files so that a failure keeps the system's reason, and
// the test seam that makes those writes fail.

#include <QtGlobal>

#include <cerrno>
#include <functional>
#include <optional>

namespace platform {

// Writes all `length` bytes through `writeOnce`, a file's own write, which
// may take fewer bytes than it is given (a disk filling up). A short write is
// followed by one for the rest, since only a write that takes nothing reports
// why. False when one fails; the file's errorString() then holds the
// system's reason.
bool WriteAll(const char* data, qint64 length, const std::function<qint64(const char*, qint64)>& writeOnce);

// Counts one write into a file against the test seam below: the system error
// it is to fail with, or 0 when it goes ahead.
int NextWriteError();

// Test seam for failing writes: after `writes` more writes into files (those
// written piece by piece and those written whole) have succeeded, every
// further one fails with the system error `error` (such as ENOSPC), until
// this is called again. std::nullopt restores normal operation.
void FailFileWritesAfter(std::optional<int> writes, int error = EIO);

} // namespace platform
