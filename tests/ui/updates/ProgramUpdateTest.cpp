// Risk: the self-update offers files that are not newer, misses newer ones, or asks about the wrong files.
#include "app/Languages.h"
#include "app/ProgramState.h"
#include "ui/updates/ProgramUpdate.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds an entry the way the list parser does: the local name is the file name behind a "$", and
// NeedsUpdate keeps its default.
ProgramListEntry Entry(const QString& fileName, const QString& version)
{
    ProgramListEntry entry;
    entry.FileName = fileName;
    entry.LocalName = "$" + fileName;
    entry.Version = version;
    return entry;
}

// The single entry starts marked, so a false result proves IsNewProgramAvailable clears the mark
// rather than leaving it; with one entry, the returned "any newer" must equal that entry's mark.
bool Needs(const ProgramListEntry& entry, const updates::InstalledProgram& installed)
{
    QList<ProgramListEntry> list{entry};
    list[0].NeedsUpdate = true;
    const bool any = updates::IsNewProgramAvailable(list, installed);
    EXPECT_EQ(any, list[0].NeedsUpdate);
    return list[0].NeedsUpdate;
}

} // namespace

TEST(IsNewProgramAvailable, JudgesProgramAndLibraryByTheirVersions)
{
    // No such folder, so only the versions below can decide for program and library files.
    updates::InstalledProgram installed;
    installed.Folder = "/nonexistent";
    installed.ProgramVersion = {1, 2, 3};
    installed.DllVersion = {4, 0, 7};

    const struct {
        const char* fileName;
        const char* version;
        bool newer;
    } cases[] = {
        {"Lumivane.exe", "1.2.4", true},
        {"LUMIVANE.EXE", "1.2.3", false},
        {"x.Exe", "1.3.0", true},
        {"x.exe", "1.2.2", false},
        {"x.exe", "2", true},
        {"x.exe", "1.2", false},
        {"x.exe", "1.2.3.9", false},
        {"x.exe", "", false},
        {"x.exe", "4.0.8", true},
        {"Lumivane.dll", "4.0.8", true},
        {"y.DLL", "4.0.7", false},
        {"y.dll", "1.2.4", false},
        {"y.dLl", "4.1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Needs(Entry(c.fileName, c.version), installed), c.newer) << c.fileName << " " << c.version;
}

TEST(IsNewProgramAvailable, JudgesOtherFilesByExistenceAndDate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    updates::InstalledProgram installed;
    installed.Folder = dir.path();

    QFile file(dir.filePath("Lumivane.chm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Just before midnight, yet a listed "2008-05-01" is still not newer, so only the date of the
    // file time takes part.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2008, 5, 1), QTime(23, 59)), QFileDevice::FileModificationTime));
    file.close();

    // A file missing from the folder needs fetching whatever the listed text, even empty.
    EXPECT_TRUE(Needs(Entry("Missing.chm", "2000-01-01"), installed));
    EXPECT_TRUE(Needs(Entry("Missing.chm", ""), installed));
    EXPECT_FALSE(Needs(Entry("Lumivane.chm", "2008-05-01"), installed));
    EXPECT_TRUE(Needs(Entry("Lumivane.chm", "2008-05-02"), installed));
    EXPECT_FALSE(Needs(Entry("Lumivane.chm", "2008-04-30"), installed));
    // Compared as text, character by character.
    EXPECT_TRUE(Needs(Entry("Lumivane.chm", "2008-05-01 "), installed));
    // A shorter prefix sorts before the full date, so "2008-05-0" is not newer than 2008-05-01.
    EXPECT_FALSE(Needs(Entry("Lumivane.chm", "2008-05-0"), installed));
    // A folder of that name is not the file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Sub.dat"));
    EXPECT_TRUE(Needs(Entry("Sub.dat", "2000-01-01"), installed));
}

// One call marks each entry on its own and returns true if any mark is set: a.exe at 1.0.0 loses
// its preset mark, and c.exe, equal to the installed 2.0.0, is not newer.
TEST(IsNewProgramAvailable, MarksEveryEntryAndTellsWhetherAnyIsNewer)
{
    updates::InstalledProgram installed;
    installed.Folder = "/nonexistent";
    installed.ProgramVersion = {2, 0, 0};
    QList<ProgramListEntry> list{Entry("a.exe", "1.0.0"), Entry("b.exe", "3.0.0"), Entry("c.exe", "2.0.0")};
    list[0].NeedsUpdate = true;
    EXPECT_TRUE(updates::IsNewProgramAvailable(list, installed));
    EXPECT_FALSE(list[0].NeedsUpdate);
    EXPECT_TRUE(list[1].NeedsUpdate);
    EXPECT_FALSE(list[2].NeedsUpdate);

    // Without b.exe nothing is newer, and an empty list gives false.
    list.removeAt(1);
    EXPECT_FALSE(updates::IsNewProgramAvailable(list, installed));
    QList<ProgramListEntry> empty;
    EXPECT_FALSE(updates::IsNewProgramAvailable(empty, installed));
}

TEST(ProgramUpdateQuestion, ListsTheMarkedFiles)
{
    // Fresh program state and languages so the question texts come from a known setup; the state
    // is reset again at the end for later tests.
    ResetProgramState();
    InitLanguages();
    // Only marked entries are listed, in list order; .exe and .dll names in any case get a "v"
    // before the version, other files a space in its place so the columns line up.
    QList<ProgramListEntry> list{Entry("Lumivane.exe", "1.2.4"), Entry("Skip.exe", "9.9.9"),
                                 Entry("Lumivane.chm", "2008-05-01"), Entry("Lumivane.Dll", "4.0.8")};
    list[0].NeedsUpdate = true;
    list[2].NeedsUpdate = true;
    list[3].NeedsUpdate = true;
    EXPECT_EQ(updates::ProgramUpdateQuestion(list), "A newer version of this program is available.\r\n\r\n"
                                                    "Lumivane.exe  v1.2.4\r\n"
                                                    "Lumivane.chm   2008-05-01\r\n"
                                                    "Lumivane.Dll  v4.0.8\r\n"
                                                    "\r\n"
                                                    "Do you wish to download and install?");
    ResetProgramState();
}

TEST(DownloadedFileTime, IsTheListedDateAtLocalMidnightForDatedFilesOnly)
{
    // A dated file gets local midnight of the listed day; text that is not a real date, such as
    // February 30, or any .exe or .dll entry gives no time.
    const std::optional<QDateTime> time = updates::DownloadedFileTime(Entry("Lumivane.chm", "2008-05-01"));
    ASSERT_TRUE(time.has_value());
    EXPECT_EQ(*time, QDateTime(QDate(2008, 5, 1), QTime(0, 0)));
    EXPECT_EQ(time->timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(updates::DownloadedFileTime(Entry("Lumivane.chm", "soon")));
    EXPECT_FALSE(updates::DownloadedFileTime(Entry("Lumivane.chm", "2008-02-30")));
    EXPECT_FALSE(updates::DownloadedFileTime(Entry("Lumivane.EXE", "2008-05-01")));
    EXPECT_FALSE(updates::DownloadedFileTime(Entry("Lumivane.dll", "2008-05-01")));
}
