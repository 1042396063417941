#pragma once
// Open files named by small numbers, so that the code that opens a file and
// the code that reads from it share one open file and its position (the
// package reader opens a package, the flasher seeks and reads through the
// same number). Numbers run from 1 to 255; 0 names no file. A failed open,
// seek or read is logged with its reason.

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstdint>
#include <optional>

namespace platform {

// Opens `path` for binary reading under the lowest free number, positioned
// at its first byte; 0 when it cannot be opened or no number is free.
int16_t OpenNumberedFile(const QString& path);

// Closes the file; false when `number` names no open file.
bool CloseNumberedFile(int16_t number);

// Moves the position to byte `offset`, counted from 0.
bool SeekNumberedFile(int16_t number, int64_t offset);

// Reads exactly `count` bytes from the position and moves past them. Nothing
// when the file ends first or reading fails; the position is then undefined.
std::optional<QByteArray> ReadNumberedFile(int16_t number, int64_t count);

// The file's size and position in bytes; -1 when `number` names no open file.
// The program seeks and reads by number alone; the position is there for
// tests, which check where the reader leaves the position it shares.
int64_t NumberedFileSize(int16_t number);
int64_t NumberedFilePosition(int16_t number);

// Test seam for failing I/O: after `operations` more opens, seeks and reads
// have succeeded, every further one fails with the system error `error`,
// until this is called again. std::nullopt restores normal operation.
void FailFileOperationsAfter(std::optional<int> operations, int error = EIO);

} // namespace platform
