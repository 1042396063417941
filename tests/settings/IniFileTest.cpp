// Risk: the settings file is misread, written with the wrong layout, or lost when a save fails.
#include "settings/IniFile.h"

#include "platform/core/FileWrites.h"

#include "FileSizeLimit.h"
#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Reads the whole file. A failed open is only a non-fatal failure, and the test goes on with
// whatever readAll gives.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// ASSERT_TRUE returns from this helper only, not from the test. The QFile destructor closes the
// file, so the bytes are on disk once this returns.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct LoadedLine {
    QString group, key, value;
};

// INIfile loads only from a path, so the bytes go through a real file. The items are copied out
// before the temporary folder and the INIfile are destroyed.
std::vector<LoadedLine> Load(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.ini");
    WriteBytes(path, bytes);
    INIfile file;
    file.LoadFile(path);
    std::vector<LoadedLine> lines;
    for (const auto& item : file.Lines())
        lines.push_back({item->Group(), item->Section(), item->Value()});
    return lines;
}

} // namespace

TEST(IniFileLoad, EmptyOrMissingFileGivesNoLines)
{
    EXPECT_TRUE(Load("").empty());
    INIfile file;
    // Loading a missing file must drop this item, so a failed load leaves an empty model rather
    // than stale lines.
    file.Lines().Add("[X]", "A", "1");
    file.LoadFile("/nonexistent/dir/none.ini");
    EXPECT_EQ(file.Lines().Count(), 0);
}

TEST(IniFileLoad, ParsesKeysValuesAndGroups)
{
    // Keys are upper-cased and trimmed, and values are trimmed. A key before any header gets an
    // empty group, and two keys that differ only in case are both kept. The blank line, the line
    // without "=" and the line with an empty key give no item, which leaves 8 of the 11 lines.
    const auto lines = Load("before=1\r\n[lumivane]\r\n  top =  5  \r\nTop=\r\na = b = c\r\n"
                            "Name=x\ny\r\n\r\nno equals here\r\n=skipped\r\n[a] = 5\r\nlast=9");
    ASSERT_EQ(lines.size(), 8u);
    const std::vector<std::array<QString, 3>> expected = {
        {"", "BEFORE", "1"},          {"[LUMIVANE]", "[LUMIVANE]", ""},
        {"[LUMIVANE]", "TOP", "5"},   {"[LUMIVANE]", "TOP", ""},
        {"[LUMIVANE]", "A", "b = c"}, {"[LUMIVANE]", "NAME", "x y"}, // a lone LF does not split the line
        {"[A] = 5", "[A] = 5", ""},                                  // a header, not a key line
        {"[A] = 5", "LAST", "9"},                                    // last line without CR LF
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i].group, expected[i][0]) << i;
        EXPECT_EQ(lines[i].key, expected[i][1]) << i;
        EXPECT_EQ(lines[i].value, expected[i][2]) << i;
    }
}

TEST(IniFileLoad, SurvivesGarbageAndStopsAtTheItemsASaveKeeps)
{
    // The explicit length keeps the NUL, where a plain string literal would end the array.
    const QByteArray tail("=\0v\xff\r\n", 6);
    // The line of 1000 NULs has no "=" either, so every item counted is one of the 100000 kN keys,
    // which are more than kMaxItems.
    QByteArray garbage = QByteArray(10 * 1024 * 1024, 'x') + "=y\r\n" + QByteArray(1000, '\0') + "\r\n";
    for (int i = 0; i < 100000; ++i)
        garbage += QByteArray("k") + QByteArray::number(i) + tail;
    const auto lines = Load(garbage);
    // The 10 MB line is cut before its "=", so it has none; the keys after
    // the bound are not read.
    ASSERT_EQ(lines.size(), size_t{INIfile::kMaxItems});
    // Item 5 is K5. Its NUL stays, and byte 0xFF reads as U+00FF, one character per byte.
    EXPECT_EQ(lines[5].value, QString(QChar(0)) + "v" + QChar(0xFF));
    EXPECT_EQ(lines.back().key, QStringLiteral("K%1").arg(INIfile::kMaxItems - 1));
}

TEST(IniFileSave, WritesAlignedLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.ini");
    INIfile file;
    INIlines& lines = file.Lines();
    lines.Add("[lumivane]");
    lines.Add("[LUMIVANE]", "Top", "  1200 ");
    lines.Add("[LUMIVANE]", "LcdLevel", "");
    lines.Add("[LUMIVANE]", "ThirteenChars", "v");
    lines.Add("");
    lines.Add("[LUMIVANE]", "Caf\u00e9", "\u20ac");
    ASSERT_TRUE(file.SaveFile(path));
    // Each key line is three spaces, the key padded to 13 characters, "=" and the trimmed value,
    // so "Top" gets 10 spaces. A 13-character key gets no padding, and an empty value gets no
    // space after "=". é and € are saved as the single bytes 0xE9 and 0x80, not as UTF-8.
    EXPECT_EQ(ReadBytes(path), QByteArray("[LUMIVANE]\r\n"
                                          "   Top          = 1200\r\n"
                                          "   LcdLevel     =\r\n"
                                          "   ThirteenChars= v\r\n"
                                          "\r\n"
                                          "   Caf\xe9         = \x80\r\n"));
}

TEST(IniFileSave, AValueThatFilledItsLineReadsBackWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long.ini");
    // As read from "sURL=" and the value: a line of the longest length read.
    const QByteArray value(INIfile::kMaxLineLength - 5, 'u');
    INIfile file;
    file.Lines().Add("[LUMIVANE]");
    file.Lines().Add("[LUMIVANE]", "sURL", QString::fromLatin1(value));
    file.Lines().Add("[LUMIVANE]", "Top", "1");
    ASSERT_TRUE(file.SaveFile(path));
    // The long line is written with no indent or padding, which would take it past kMaxLineLength
    // and cut the value when read back. The short line after it keeps the usual layout.
    EXPECT_EQ(ReadBytes(path), "[LUMIVANE]\r\nsURL=" + value + "\r\n   Top          = 1\r\n");
    file.LoadFile(path);
    ASSERT_EQ(file.Lines().Count(), 3);
    // The sURL line is the second of three, so Item counts from 1 here.
    EXPECT_EQ(file.Lines().Item(2).Value(), QString::fromLatin1(value));
}

TEST(IniFileSave, EmptyModelWritesEmptyFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.ini");
    WriteBytes(path, "old");
    // An empty model truncates the existing file to zero bytes instead of leaving "old" in place.
    ASSERT_TRUE(INIfile().SaveFile(path));
    EXPECT_EQ(ReadBytes(path), QByteArray());
}

TEST(IniFileSave, FailedWriteKeepsThePreviousFileAndLogsWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.ini");
    WriteBytes(path, "[LUMIVANE]\r\n   Top = 1\r\n");
    INIfile file;
    for (int i = 0; i < 200; ++i)
        file.Lines().Add("[LUMIVANE]", QString("Key%1").arg(i), "value");

    const struct {
        const char* name;
        std::function<bool()> save;
        const char* reason;
    } cases[] = {
        {"a disk that fills up part-way",
         [&] {
             const testsupport::FileSizeLimit limit(64);
             return file.SaveFile(path);
         },
         "File too large"},
        {"a full disk",
         [&] {
             platform::FailFileWritesAfter(0, ENOSPC);
             const bool saved = file.SaveFile(path);
             // The injected failure is cleared before returning, so the next case and later tests
             // save normally.
             platform::FailFileWritesAfter(std::nullopt);
             return saved;
         },
         "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        EXPECT_FALSE(c.save());
        EXPECT_EQ(ReadBytes(path), QByteArray("[LUMIVANE]\r\n   Top = 1\r\n"));
        // Only the old file is left, so whatever a failed save wrote beside it has been removed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.ini"});
        EXPECT_EQ(log.Warnings("lumivane.platform.core"),
                  QStringList{QStringLiteral("Cannot write %1: %2").arg(path, c.reason)});
    }
}

TEST(IniFileSave, MissingFolderIsReportedNotThrown)
{
    INIfile file;
    file.Lines().Add("[LUMIVANE]", "Top", "1");
    EXPECT_FALSE(file.SaveFile("/nonexistent/folder/x.ini"));
}
