#include "ui/updates/UpdateLists.h"

#include "app/Messages.h"
#include "app/NumberText.h"
#include "app/ProgramState.h"
#include "app/Version.h"
#include "platform/core/TextRules.h"

#include <QStringList>

namespace updates {

namespace {

QString Field(const QStringList& fields, qsizetype index)
{
    // A field beyond the line's last comma reads as empty, so a short line gives empty trailing
    // fields instead of failing.
    return index < fields.size() ? platform::TrimBlanks(fields[index]) : QString();
}

int32_t SizeFromText(const QString& text)
{
    const double value = LeadingNumber(text);
    // Values that would round outside the signed 32-bit range.
    if (value >= 2147483647.5 || value < -2147483648.5)
        return 0;
    return RoundToInt32(value);
}

QStringList ListLines(const QString& text)
{
    QStringList lines = text.split(kLineEnd);
    for (QString& line : lines)
        line = platform::TrimBlanks(line);
    return lines;
}

QString LanguageCode(int32_t index)
{
    const QList<LanguageEntry>& languages = modLumivane.Languages;
    // An index out of range falls back to the first language; with no languages at all, the code
    // is empty.
    if (index < 0 || index >= languages.size())
        index = 0;
    return index < languages.size() ? languages[index].Code : QString();
}

QString WithLanguage(QString location, int32_t languageIndex)
{
    const qsizetype marker = location.indexOf(QStringLiteral("??"));
    if (marker >= 0)
        location.replace(marker, 2, LanguageCode(languageIndex));
    return location;
}

} // namespace

bool IsSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar ch : name) {
        if (ch == u'/' || ch == u'\\' || ch == u'"' || ch.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QList<ProgramListEntry> ParseProgramList(const QString& text)
{
    QList<ProgramListEntry> list;
    for (const QString& line : ListLines(text)) {
        if (!line.startsWith(u'$'))
            continue;
        const QStringList fields = line.split(u',');
        ProgramListEntry entry;
        // split always returns at least one part, so fields[0] exists; mid(1) drops the "$" marker
        // before trimming.
        entry.FileName = platform::TrimBlanks(fields[0].mid(1));
        if (!IsSafeFileName(entry.FileName))
            continue;
        entry.LocalName = u'$' + entry.FileName;
        entry.Version = Field(fields, 1);
        entry.Size = SizeFromText(Field(fields, 2));
        list.append(entry);
    }
    return list;
}

QList<FirmwareListEntry> ParseFirmwareList(const QString& text)
{
    QList<FirmwareListEntry> list;
    // Notes belong to the latest entry; none before the first, and none for
    // an entry that was skipped.
    bool takingNotes = false;
    for (const QString& line : ListLines(text)) {
        if (!line.startsWith(u'@')) {
            if (takingNotes)
                list.last().Notes += line + kLineEnd;
            continue;
        }
        const QStringList fields = line.split(u',');
        const QString name = platform::TrimBlanks(fields[0].mid(1));
        // The name must be at least four characters long to hold a dot and a three-letter
        // extension: "fw.bin" gives base "fw" and extension "bin". A rejected name also sets
        // takingNotes to false, so that entry's note lines are dropped.
        takingNotes = name.size() >= 4 && IsSafeFileName(name);
        if (!takingNotes)
            continue;
        FirmwareListEntry entry;
        entry.BaseName = name.left(name.size() - 4);
        entry.Extension = name.right(3);
        entry.LocalName = u'$' + entry.BaseName + u'.' + entry.Extension;
        entry.VersionText = Field(fields, 1);
        entry.VersionNumber = ParseVersion(entry.VersionText);
        entry.Date = Field(fields, 2);
        entry.Size = SizeFromText(Field(fields, 3));
        list.append(entry);
    }
    return list;
}

QString ProgramListLocation()
{
    return WithLanguage(modLumivane.ProgramList.URL, modLumivane.Settings.LanguageIndex);
}

QString FirmwareListLocation()
{
    return WithLanguage(modLumivane.FirmwareList.URL, modLumivane.Unit.UnitLanguageIndex);
}

} // namespace updates
