#pragma once
// Which files of the program update list are newer than the installed ones,
// the question that lists them, and the time stamp a downloaded file gets.
//
// A file ending in ".EXE" (any letter case) is judged by the program's own
// version, one ending in ".DLL" by the driver library's; any other file is
// newer when it is missing from the program folder or when its listed date
// "yyyy-mm-dd" is later than the file's modification date.

#include "app/ProgramState.h"
#include "app/Version.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace updates {

enum class ProgramFileKind { Program, DriverLibrary, DatedFile };

ProgramFileKind KindOfProgramFile(const QString& fileName);

// The installed program that the list entries are compared with.
struct InstalledProgram {
    QString Folder; // the program folder, without a trailing "/"
    Version ProgramVersion;
    Version DllVersion;
};

// `folder` + "/" + `name`.
QString PathInFolder(const QString& folder, const QString& name);

// Rewrites every entry's NeedsUpdate; true when any entry is newer.
bool IsNewProgramAvailable(QList<ProgramListEntry>& list, const InstalledProgram& installed);

// The question text: Msg::NewerProgramAvailable, a blank line, one line per
// marked file (name, two blanks and "v" + version for .EXE and .DLL; name,
// three blanks and the date for other files), a blank line and
// Msg::AskDownloadAndInstall.
QString ProgramUpdateQuestion(const QList<ProgramListEntry>& list);

// The modification time a downloaded dated file gets: its listed date at local
// midnight. None for .EXE and .DLL files and for a version that is not a date.
std::optional<QDateTime> DownloadedFileTime(const ProgramListEntry& entry);

} // namespace updates
