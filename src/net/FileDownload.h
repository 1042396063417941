#pragma once
// A download into a file of its own: the reply goes to the disk piece by
// piece as it arrives, so memory stays flat whatever the file's size.

#include <QString>

class HTTPClass;

namespace net {

// Fetches `file` (a fresh copy, past any cache) on the client's open
// connection into a new file at `path`, in place of any earlier file there.
// True when the whole reply, at least one byte, arrived and the file was
// flushed to disk; otherwise no file is left at `path`.
bool DownloadToFile(HTTPClass& http, const QString& file, const QString& path);

} // namespace net
