#pragma once
// The two update lists on the update site: their locations and their text
// format, turned into the program-wide list entries.
//
// Lines are separated by CR LF and trimmed of spaces; the first character
// decides a line's kind. Program list entry: "$name, version, size".
// Firmware list entry: "@name.ext, version, date, size", followed by its note
// lines up to the next "@" line.
//
// Names become files in the program folder and lines of the update script, so
// an entry whose name is not a plain file name (see IsSafeFileName) is skipped,
// and so are the notes of a skipped firmware entry. A firmware name shorter
// than four characters has no extension and is skipped too. A size that is
// beyond the signed 32-bit range counts as 0.
//
// A list is at most kMaxListBytes long; a longer reply is not read past that
// point and counts as no list.

#include "app/ProgramState.h"

#include <QList>
#include <QString>

namespace updates {

// A real list is a few kilobytes. The bound (one HTTP piece) keeps a huge or
// endless reply from taking memory: even 256 KiB of the shortest entries
// parse into no more than about 13 MiB.
inline constexpr qint64 kMaxListBytes = 262144;

QList<ProgramListEntry> ParseProgramList(const QString& text);
QList<FirmwareListEntry> ParseFirmwareList(const QString& text);

// False for an empty name, "." or "..", and a name holding "/", "\", a double
// quote or a control character.
bool IsSafeFileName(const QString& name);

// The list locations to fetch: the two lists' URL with their
// first "??" replaced by a language code, the program's language for the
// program list, the unit's for the firmware list (English while the unit's
// language is unknown or any).
QString ProgramListLocation();
QString FirmwareListLocation();

} // namespace updates
