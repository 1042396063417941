/*
 * Decides which entries of the program update list are newer than the installed files, builds the
 * question that names them, and gives a downloaded dated file its time stamp. KindOfProgramFile
 * sorts a name by its last four characters. IsNewer uses that kind to compare a parsed version
 * with the installed program's or driver library's version, or a listed date with the file's
 * modification date. IsNewProgramAvailable stores each result in the entry's NeedsUpdate.
 * ProgramUpdateQuestion reads those flags, so it must run after IsNewProgramAvailable.
 */
#include "ui/updates/ProgramUpdate.h"

#include "app/Messages.h"
#include "platform/core/FileSystem.h"

#include <QFileInfo>

namespace updates {

namespace {

bool IsNewerVersion(const QString& version, const Version& installed)
{
    return CompareVersion(ParseVersion(version), installed) > 0;
}

bool IsNewerFile(const QString& version, const QString& path)
{
    if (!platform::FileExists(path))
        return true;
    // Both sides are zero-padded year-month-day text, so comparing the strings orders them by
    // date. A listed version that is not such a date is still compared as plain text.
    const QString fileDate = QFileInfo(path).lastModified().toLocalTime().toString(u"yyyy-MM-dd");
    return version > fileDate;
}

bool IsNewer(const ProgramListEntry& entry, const InstalledProgram& installed)
{
    switch (KindOfProgramFile(entry.FileName)) {
    case ProgramFileKind::Program:
        return IsNewerVersion(entry.Version, installed.ProgramVersion);
    case ProgramFileKind::DriverLibrary:
        return IsNewerVersion(entry.Version, installed.DllVersion);
    case ProgramFileKind::DatedFile:
        break;
    }
    return IsNewerFile(entry.Version, PathInFolder(installed.Folder, entry.FileName));
}

} // namespace

ProgramFileKind KindOfProgramFile(const QString& fileName)
{
    // For a name shorter than four characters, right(4) is the whole name, so it matches neither
    // ending and counts as a dated file.
    const QString ending = fileName.right(4).toUpper();
    if (ending == u".EXE")
        return ProgramFileKind::Program;
    if (ending == u".DLL")
        return ProgramFileKind::DriverLibrary;
    return ProgramFileKind::DatedFile;
}

QString PathInFolder(const QString& folder, const QString& name)
{
    return folder + u'/' + name;
}

bool IsNewProgramAvailable(QList<ProgramListEntry>& list, const InstalledProgram& installed)
{
    bool any = false;
    for (ProgramListEntry& entry : list) {
        entry.NeedsUpdate = IsNewer(entry, installed);
        any = any || entry.NeedsUpdate;
    }
    return any;
}

QString ProgramUpdateQuestion(const QList<ProgramListEntry>& list)
{
    QString text = GetMessage(Msg::NewerProgramAvailable) + kLineEnd + kLineEnd;
    for (const ProgramListEntry& entry : list) {
        if (!entry.NeedsUpdate)
            continue;
        const bool versioned = KindOfProgramFile(entry.FileName) != ProgramFileKind::DatedFile;
        text += entry.FileName + (versioned ? QStringLiteral("  v") : QStringLiteral("   ")) + entry.Version + kLineEnd;
    }
    return text + kLineEnd + GetMessage(Msg::AskDownloadAndInstall);
}

std::optional<QDateTime> DownloadedFileTime(const ProgramListEntry& entry)
{
    if (KindOfProgramFile(entry.FileName) != ProgramFileKind::DatedFile)
        return std::nullopt;
    const QDate date = QDate::fromString(entry.Version, u"yyyy-MM-dd");
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, QTime(0, 0));
}

} // namespace updates
