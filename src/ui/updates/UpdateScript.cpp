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

} // namespace

std::optional<QByteArray> UpdateScriptText(const QList<ProgramListEntry>& list, const QString& folder,
                                           const QString& programName)
{
    QList<const ProgramListEntry*> marked;
    for (const ProgramListEntry& entry : list) {
        if (entry.NeedsUpdate)
            marked.append(&entry);
    }

    QStringList lines{QStringLiteral("@ECHO OFF"), QStringLiteral(":RETRY")};
    for (const ProgramListEntry* entry : marked) {
        const QString oldFile = Quoted(PathInFolder(folder, entry->FileName));
        lines << QStringLiteral("IF NOT EXIST ") + Quoted(PathInFolder(folder, entry->LocalName))
                     + QStringLiteral(" GOTO DONE")
              << QStringLiteral("ERASE ") + oldFile
              << QStringLiteral("IF EXIST ") + oldFile + QStringLiteral(" GOTO RETRY");
    }
    for (const ProgramListEntry* entry : marked)
        lines << QStringLiteral("RENAME ") + Quoted(PathInFolder(folder, entry->LocalName)) + u' '
                     + Quoted(entry->FileName);
    const QString program = Quoted(PathInFolder(folder, programName + QStringLiteral(".exe")));
    lines << QStringLiteral("CLS") << QStringLiteral("ECHO Upgrade Complete.")
          << QStringLiteral("ECHO If this window remains open when finished, it is safe to close.")
          << QStringLiteral("START ") + program + u' ' + program << QStringLiteral(":DONE")
          << QStringLiteral("ERASE ") + Quoted(PathInFolder(folder, kUpdateScriptName));

    const QString text = lines.join(QStringLiteral("\r\n"));
    QByteArray bytes = platform::ToAnsi(text);
    if (platform::FromAnsi(bytes) != text)
        return std::nullopt;
    return bytes;
}

bool WriteUpdateScript(const QList<ProgramListEntry>& list, const QString& folder, const QString& programName)
{
    const std::optional<QByteArray> script = UpdateScriptText(list, folder, programName);
    if (!script) {
        qCWarning(ui::lcUi, "No update script: a path in %s cannot be written in the ANSI code page",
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
