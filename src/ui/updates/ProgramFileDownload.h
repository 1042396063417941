#pragma once
// Storing one listed file of the program's own update in the program folder,
// without a window: the update run calls it with its HTTP client.

#include <QString>

class HTTPClass;
struct ProgramListEntry;

namespace updates {

// Downloads the entry's file under its "$" name, in place of any earlier
// download; false when the old file stays or the new one is not received
// whole. Dated files carry their listed date; a program is made executable.
bool DownloadProgramFile(HTTPClass& http, const QString& serverPath, const QString& folder,
                         const ProgramListEntry& entry);

} // namespace updates
