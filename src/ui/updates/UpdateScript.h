#pragma once
// The self-update script "WebUpdate.bat" and the command interpreter that
// runs it after the program has ended.
//
// The script waits until every old file marked for update can be erased (the
// interpreter refuses to erase the files of a running program), gives each
// downloaded "$" file its final name, starts the new program and erases
// itself. Text in the ANSI code page, lines ending in CR LF except the last.

#include "app/ProgramState.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace updates {

inline const QString kUpdateScriptName = QStringLiteral("WebUpdate.bat");
// The interpreter shipped in the program folder, used when COMSPEC is empty.
inline const QString kInterpreterName = QStringLiteral("cmd.exe");

// The script for the entries marked NeedsUpdate, in list order. `folder` is
// the program folder (no trailing "/"), `programName` the executable's name
// without its extension. Files are named by their paths, or by their names
// alone (relative to the interpreter's working folder, the program folder)
// when the ANSI code page cannot spell the folder. None when it cannot spell
// a file name either (the interpreter could not find the files).
std::optional<QByteArray> UpdateScriptText(const QList<ProgramListEntry>& list, const QString& folder,
                                           const QString& programName);

// Writes the script into the program folder in place of any earlier one.
// False when it could not be built or written; no partial script is left.
bool WriteUpdateScript(const QList<ProgramListEntry>& list, const QString& folder, const QString& programName);

// The interpreter to run the script: `comspec` (the COMSPEC environment
// value) unless it is empty, otherwise the one in the program folder.
QString ScriptInterpreter(const QString& comspec, const QString& folder);

// Starts the interpreter on the program folder's script, detached, in the
// program folder: the process is neither kept nor waited for. False when it
// could not be started.
bool StartUpdateScript(const QString& comspec, const QString& folder);

} // namespace updates
