/*
 * Builds, writes and starts the batch script that replaces the program's files after the program
 * ends. UpdateScriptText collects the entries marked NeedsUpdate and has ScriptText render them,
 * first with full paths and then with bare names. It keeps the first rendering that survives a
 * round trip through the ANSI code page. WriteUpdateScript stores that text in the program folder.
 * StartUpdateScript then runs the interpreter chosen by ScriptInterpreter on it, detached, in the
 * program folder, so the script must be written first.
 */
#include "ui/updates/UpdateScript.h"

#include "platform/core/AnsiCodec.h"
#include "platform/core/FileSystem.h"
#include "ui/updates/Logging.h"
#include "ui/updates/ProgramUpdate.h"

#include <QProcess>
#include <QStringList>

namespace updates {

namespace {

QString Quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// The script's lines, naming each file as `base`, "/" and its name, or by its
// name alone when `base` is empty.
QString ScriptText(const QList<const ProgramListEntry*>& marked, const QString& base, const QString& programName)
{
    const auto file = [&base](const QString& name) { return Quoted(base.isEmpty() ? name : PathInFolder(base, name)); };
    QStringList lines{QStringLiteral("@ECHO OFF"), QStringLiteral(":RETRY")};
    for (const ProgramListEntry* entry : marked) {
        const QString oldFile = file(entry->FileName);
        // If a "$" download is missing, the script jumps to DONE and skips all renames and the
        // restart. Otherwise it erases the old file and, while that file still exists, starts
        // again from RETRY, since a running program's file cannot be erased.
        lines << QStringLiteral("IF NOT EXIST ") + file(entry->LocalName) + QStringLiteral(" GOTO DONE")
              << QStringLiteral("ERASE ") + oldFile
              << QStringLiteral("IF EXIST ") + oldFile + QStringLiteral(" GOTO RETRY");
    }
    // Renames come only after every marked old file is gone, so no rename meets an existing target
    // name.
    for (const ProgramListEntry* entry : marked)
        lines << QStringLiteral("RENAME ") + file(entry->LocalName) + u' ' + Quoted(entry->FileName);
    const QString program = file(programName + QStringLiteral(".exe"));
    lines << QStringLiteral("CLS") << QStringLiteral("ECHO Upgrade Complete.")
          << QStringLiteral("ECHO If this window remains open when finished, it is safe to close.")
          << QStringLiteral("START ") + program + u' ' + program << QStringLiteral(":DONE")
          << QStringLiteral("ERASE ") + file(kUpdateScriptName);
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

std::optional<QByteArray> UpdateScriptText(const QList<ProgramListEntry>& list, const QString& folder,
                                           const QString& programName)
{
    QList<const ProgramListEntry*> marked;
    for (const ProgramListEntry& entry : list) {
        if (entry.NeedsUpdate)
            marked.append(&entry);
    }
    // A folder the code page cannot spell is left out: the interpreter runs
    // in the program folder, so the names alone find the files.
    for (const QString& base : {folder, QString()}) {
        const QString text = ScriptText(marked, base, programName);
        QByteArray bytes = platform::ToAnsi(text);
        // The round trip catches characters the code page cannot hold; a script with such
        // characters would name files that do not exist.
        if (platform::FromAnsi(bytes) == text)
            return bytes;
    }
    return std::nullopt;
}

bool WriteUpdateScript(const QList<ProgramListEntry>& list, const QString& folder, const QString& programName)
{
    const std::optional<QByteArray> script = UpdateScriptText(list, folder, programName);
    if (!script) {
        qCWarning(ui::lcUi, "No update script for %s: a file name cannot be written in the ANSI code page",
                  qUtf8Printable(folder));
        return false;
    }
    return platform::WriteFileAtomically(PathInFolder(folder, kUpdateScriptName), *script);
}

QString ScriptInterpreter(const QString& comspec, const QString& folder)
{
    return comspec.isEmpty() ? PathInFolder(folder, kInterpreterName) : comspec;
}

bool StartUpdateScript(const QString& comspec, const QString& folder)
{
    const QString interpreter = ScriptInterpreter(comspec, folder);
    if (QProcess::startDetached(interpreter, {QStringLiteral("/C"), PathInFolder(folder, kUpdateScriptName)}, folder))
        return true;
    qCWarning(ui::lcUi, "Cannot start the update script's interpreter %s", qUtf8Printable(interpreter));
    return false;
}

} // namespace updates
