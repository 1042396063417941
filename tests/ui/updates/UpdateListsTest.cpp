// Risk: an update list is misread, or a tampered list names files outside the program folder or breaks the update
// script.
#include "app/Languages.h"
#include "app/ProgramState.h"
#include "ui/updates/UpdateLists.h"

#include <gtest/gtest.h>

using updates::ParseFirmwareList;
using updates::ParseProgramList;

// Only lines starting with "$" are entries, so "junk" and the "@" line are dropped. Fields are
// trimmed, the name loses its "$" while LocalName keeps it, a missing size is 0, and "12.5"
// becomes 12 because halves round to the even neighbour (13.5 gives 14 below).
TEST(ProgramList, ReadsEntryLinesAndIgnoresTheRest)
{
    const QList<ProgramListEntry> list =
        ParseProgramList("$A.EXE,1.0.2,100\r\njunk\r\n$B.DLL,2.0.0\r\n  $C.TXT , 2008-05-01 , 12.5  \r\n@D.BIN,1,2,3");
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].FileName, "A.EXE");
    EXPECT_EQ(list[0].LocalName, "$A.EXE");
    EXPECT_EQ(list[0].Version, "1.0.2");
    EXPECT_EQ(list[0].Size, 100);
    EXPECT_EQ(list[1].FileName, "B.DLL");
    EXPECT_EQ(list[1].Size, 0);
    EXPECT_EQ(list[2].FileName, "C.TXT");
    EXPECT_EQ(list[2].LocalName, "$C.TXT");
    EXPECT_EQ(list[2].Version, "2008-05-01");
    EXPECT_EQ(list[2].Size, 12);
    // Parsed entries start unmarked; marks come from the version check.
    for (const ProgramListEntry& entry : list)
        EXPECT_FALSE(entry.NeedsUpdate);
}

TEST(ProgramList, BareLineFeedsMakeOneLine)
{
    // Only CRLF ends a line, so the size field reads "5\n$B.EXE"; its leading number gives 5 and
    // the second entry is lost.
    const QList<ProgramListEntry> list = ParseProgramList("$A.EXE,1.0.0,5\n$B.EXE,2.0.0,6");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].FileName, "A.EXE");
    EXPECT_EQ(list[0].Version, "1.0.0");
    EXPECT_EQ(list[0].Size, 5);
}

TEST(ProgramList, SizesFollowTheNumberRuleAndOutOfRangeCountsAsZero)
{
    // A size takes its leading number, "&H" marks hex and an exponent is allowed; text with no
    // number, or a value that after rounding will not fit an int32, gives 0, so 2147483647.5
    // rounds up to 2147483648 and yields 0.
    const struct {
        const char* size;
        int32_t expected;
    } cases[] = {
        {"40960", 40960},
        {"13.5", 14},
        {"12abc", 12},
        {"abc", 0},
        {"&H10", 16},
        {"1e3", 1000},
        {"2147483647", 2147483647},
        {"2147483647.4", 2147483647},
        {"2147483647.5", 0},
        {"2147483648", 0},
        {"99999999999", 0},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", 0},
        {"1e400", 0},
    };
    for (const auto& c : cases) {
        // A dated version keeps the name and version fields valid, so only the size varies.
        const QList<ProgramListEntry> list = ParseProgramList(QStringLiteral("$A.TXT,2008-01-01,") + c.size);
        ASSERT_EQ(list.size(), 1) << c.size;
        EXPECT_EQ(list[0].Size, c.expected) << c.size;
    }
}

TEST(UpdateLists, SkipEntriesWhoseNamesAreNotPlainFileNames)
{
    // Empty or blank names, dot and dot-dot, either kind of slash, a drive, a quote, and control
    // characters are refused.
    const char* unsafe[] = {
        "",
        "   ",
        ".",
        "..",
        "../Lumivane.exe",
        "sub/x.exe",
        "..\\x.exe",
        "C:\\x.exe",
        "/etc/x.dat",
        "a\"b.exe",
        "a\tb.exe",
        "a\x01"
        "b.exe",
        "a\x7f"
        "b.exe",
        "a\xc2\x85"
        "b.exe",
    };
    for (const char* name : unsafe) {
        // The bad name comes first with a good entry after it, so the parser must drop only the
        // bad line; IsSafeFileName is checked on the trimmed name because the parser trims its
        // fields.
        const QString text = QStringLiteral("$%1,1.0.0,1\r\n$OK.EXE,1.0.0,1\r\n").arg(QString::fromUtf8(name));
        const QList<ProgramListEntry> list = ParseProgramList(text);
        ASSERT_EQ(list.size(), 1) << name;
        EXPECT_EQ(list[0].FileName, "OK.EXE");
        EXPECT_FALSE(updates::IsSafeFileName(QString::fromUtf8(name).trimmed())) << name;
    }
    // Accepted: three dots, a leading dot, a space or "$" inside, and letters beyond ASCII.
    for (const char* name : {"Lumivane.exe", "...", ".hidden", "a b$c.dat", "Résumé.txt"})
        EXPECT_TRUE(updates::IsSafeFileName(QString::fromUtf8(name))) << name;
}

TEST(FirmwareList, ReadsAnEntryWithItsNotes)
{
    // Firmware entries start with "@"; text before the first entry, here "Welcome" and the "$"
    // line, belongs to no entry. The name splits at its dot into base and extension, and each
    // later line is trimmed and added to the entry's notes with a CRLF.
    const QList<FirmwareListEntry> list =
        ParseFirmwareList("Welcome\r\n$not an entry\r\n@PKG_EN.BIN,1.3.0,2008-05-01,1000\r\n  Fixes  ");
    ASSERT_EQ(list.size(), 1);
    const FirmwareListEntry& e = list[0];
    EXPECT_EQ(e.BaseName, "PKG_EN");
    EXPECT_EQ(e.Extension, "BIN");
    EXPECT_EQ(e.LocalName, "$PKG_EN.BIN");
    EXPECT_EQ(e.VersionText, "1.3.0");
    EXPECT_EQ(e.VersionNumber.Text(), "1.3.0");
    EXPECT_EQ(e.Date, "2008-05-01");
    EXPECT_EQ(e.Size, 1000);
    EXPECT_EQ(e.Notes, "Fixes\r\n");

    // A trailing CRLF leaves one empty last line, which still adds its own CRLF to the notes.
    EXPECT_EQ(ParseFirmwareList("@PKG_EN.BIN,1.3.0,2008-05-01,1000\r\nFixes\r\n")[0].Notes, "Fixes\r\n\r\n");
}

TEST(FirmwareList, NotesGoToTheLatestEntryAndMissingFieldsAreEmpty)
{
    // Spaces around fields go, an empty date stays empty, a size with no number is 0, and "2.1"
    // reads as version 2.1.0. Blank lines and "$" lines after an entry join its notes, and an "@"
    // name with no fields gets empty ones.
    const QList<FirmwareListEntry> list =
        ParseFirmwareList("@A_EN.fyx , 2.1 ,,x\r\none\r\n\r\n$two\r\n@B_DE.fyx\r\nthree");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].BaseName, "A_EN");
    EXPECT_EQ(list[0].Extension, "fyx");
    EXPECT_EQ(list[0].VersionText, "2.1");
    EXPECT_EQ(list[0].VersionNumber.Text(), "2.1.0");
    EXPECT_EQ(list[0].Date, "");
    EXPECT_EQ(list[0].Size, 0);
    EXPECT_EQ(list[0].Notes, "one\r\n\r\n$two\r\n");
    EXPECT_EQ(list[1].BaseName, "B_DE");
    EXPECT_EQ(list[1].VersionText, "");
    EXPECT_EQ(list[1].Notes, "three\r\n");
}

TEST(FirmwareList, SkipsShortAndUnsafeNamesWithTheirNotes)
{
    // An entry whose name has no dot or is unsafe is dropped with the notes under it, so "not
    // mine" never joins A_EN; ".fyx" is safe and gives an entry with an empty base name.
    const QList<FirmwareListEntry> list = ParseFirmwareList("@A_EN.fyx,1.0.0,2008-01-01,1\r\nmine\r\n"
                                                            "@fyx,1.0.0\r\nnot mine\r\n"
                                                            "@../x.fyx,1.0.0\r\nnot mine either\r\n"
                                                            "@a\"b.fyx,1.0.0\r\n"
                                                            "@.fyx,1.0.0\r\nkept");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].Notes, "mine\r\n");
    EXPECT_EQ(list[1].BaseName, "");
    EXPECT_EQ(list[1].Extension, "fyx");
    EXPECT_EQ(list[1].LocalName, "$.fyx");
    EXPECT_EQ(list[1].Notes, "kept\r\n");
}

TEST(UpdateLists, LocationsTakeTheLanguageCode)
{
    ResetProgramState();
    InitLanguages();
    modLumivane.ProgramList.URL = "site.invalid/p/program??.txt";
    modLumivane.FirmwareList.URL = "site.invalid/??x/firmware??.txt";
    modLumivane.Settings.LanguageIndex = FindLanguage("FR");

    modLumivane.Unit.UnitLanguageIndex = kUnknownLanguage;
    EXPECT_EQ(updates::FirmwareListLocation(), "site.invalid/ENx/firmware??.txt");
    modLumivane.Unit.UnitLanguageIndex = kAnyLanguage;
    EXPECT_EQ(updates::FirmwareListLocation(), "site.invalid/ENx/firmware??.txt");
    modLumivane.Unit.UnitLanguageIndex = FindLanguage("DE");
    EXPECT_EQ(updates::FirmwareListLocation(), "site.invalid/DEx/firmware??.txt");
    EXPECT_EQ(updates::ProgramListLocation(), "site.invalid/p/programFR.txt");

    modLumivane.ProgramList.URL = "site.invalid/p/program.txt";
    EXPECT_EQ(updates::ProgramListLocation(), "site.invalid/p/program.txt");
    ResetProgramState();
}
