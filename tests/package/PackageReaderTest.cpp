// Risk: the package header or file table is decoded at wrong offsets, widths or signs, the language is misread from the
// name, or the shared file number is left open or in the wrong place.
#include "PackageTestSupport.h"

#include "package/FYXclass.h"
#include "platform/core/FileNumbers.h"

namespace {

using PackageReader = PackageFolder;

// A package written byte by byte, independent of the builder: a nameless entry
// and one with an ANSI name, negative and extreme numbers, and data that
// overlaps the header (allowed: nothing locates data but Pos and Len).
QByteArray HandMadePackage()
{
    QByteArray bytes;
    bytes += "RS";
    bytes += QByteArray::fromHex("feff"
                                 "3412"
                                 "0700"); // -2, 0x1234, 7
    bytes += "2024-01-31"
             "23:59:58";
    bytes += QByteArray::fromHex("02");
    // entry 1: no name
    bytes += QByteArray::fromHex("00"
                                 "0100"
                                 "0200"
                                 "0300");
    bytes += "01.02.2003"
             "04:05:06";
    bytes += QByteArray::fromHex("32000000"
                                 "00000080"
                                 "70000000"
                                 "03000000"); // 50, INT32_MIN, 112, 3
    // entry 2: the name "€X" in Windows-1252
    bytes += QByteArray::fromHex("02"
                                 "8058"
                                 "ff7f"
                                 "0080"
                                 "ffff");
    bytes += "          "
             "        ";
    bytes += QByteArray::fromHex("ffffffff"
                                 "2639f4cb"
                                 "01000000"
                                 "02000000"); // -1, 0xCBF43926, 1, 2
    bytes += "abc";
    return bytes;
}

TEST_F(PackageReader, DecodesHeaderAndTableAtTheirOffsets)
{
    const QByteArray bytes = HandMadePackage();
    ASSERT_EQ(bytes.size(), 27 + 41 + 43 + 3);
    FYXclass fyx;
    ASSERT_EQ(fyx.OpenFile(WriteBytes("fw_en.fyx", bytes)), FYXclass::OpenResult::Opened);

    EXPECT_EQ(fyx.FyxID(), "RS");
    EXPECT_EQ(fyx.FyxMajor(), -2);
    EXPECT_EQ(fyx.FyxMinor(), 0x1234);
    EXPECT_EQ(fyx.FyxRevision(), 7);
    EXPECT_EQ(fyx.FyxDate(), "2024-01-31");
    EXPECT_EQ(fyx.FyxTime(), "23:59:58");
    EXPECT_EQ(fyx.FileCount(), 2);

    EXPECT_EQ(fyx.Filename(1), "");
    EXPECT_EQ(fyx.FileMajor(1), 1);
    EXPECT_EQ(fyx.FileMinor(1), 2);
    EXPECT_EQ(fyx.FileRevision(1), 3);
    EXPECT_EQ(fyx.FileDate(1), "01.02.2003");
    EXPECT_EQ(fyx.FileTime(1), "04:05:06");
    EXPECT_EQ(fyx.FileBlock(1), 50);
    EXPECT_EQ(fyx.FileCRC(1), INT32_MIN);
    EXPECT_EQ(fyx.FilePos(1), 112);
    EXPECT_EQ(fyx.FileLen(1), 3);

    EXPECT_EQ(fyx.Filename(2), QString::fromUtf16(u"\u20ACX"));
    EXPECT_EQ(fyx.FileMajor(2), 32767);
    EXPECT_EQ(fyx.FileMinor(2), -32768);
    EXPECT_EQ(fyx.FileRevision(2), -1);
    EXPECT_EQ(fyx.FileDate(2), QString(10, u' '));
    EXPECT_EQ(fyx.FileTime(2), QString(8, u' '));
    EXPECT_EQ(fyx.FileBlock(2), -1);
    EXPECT_EQ(fyx.FileCRC(2), -873187034);
    EXPECT_EQ(fyx.FilePos(2), 1);
    EXPECT_EQ(fyx.FileLen(2), 2);

    // Out-of-range indices read as an empty entry.
    EXPECT_EQ(fyx.Filename(3), "");
    EXPECT_EQ(fyx.FileLen(0), 0);

    // The flasher's view: the file stays open after the table, and member
    // data is read through the same number.
    const int16_t handle = fyx.Handle();
    ASSERT_NE(handle, 0);
    EXPECT_EQ(platform::NumberedFilePosition(handle), 27 + 41 + 43);
    ASSERT_TRUE(platform::SeekNumberedFile(handle, fyx.FilePos(1) - 1));
    EXPECT_EQ(platform::ReadNumberedFile(handle, fyx.FileLen(1)), QByteArray("abc"));
}

TEST_F(PackageReader, ReadsAnEmptyTableAndTheFullUnsignedCount)
{
    FYXclass fyx;
    ASSERT_EQ(fyx.OpenFile(Write("none_en.fyx", Package({}))), FYXclass::OpenResult::Opened);
    EXPECT_EQ(fyx.FileCount(), 0);
    EXPECT_EQ(platform::NumberedFilePosition(fyx.Handle()), 27);

    QList<FyxMemberSpec> members;
    for (int i = 0; i < 200; ++i)
        members.append(Member(i, QByteArray(1, static_cast<char>(i)), QString()));
    members.last().Name = QStringLiteral("LAST.BIN");
    ASSERT_EQ(fyx.OpenFile(Write("many_en.fyx", Package(members))), FYXclass::OpenResult::Opened);
    EXPECT_EQ(fyx.FileCount(), 200);
    EXPECT_EQ(fyx.Filename(200), "LAST.BIN");
    EXPECT_EQ(fyx.FileBlock(200), 199);
    EXPECT_EQ(fyx.FilePos(200) - fyx.FilePos(1), 199);
}

TEST_F(PackageReader, OpenAndCloseCodesAndTheClosedState)
{
    const QString good = Write("fw_en.fyx", Package({Member(10, "data")}));
    FYXclass fyx;
    EXPECT_EQ(fyx.Handle(), 0);
    EXPECT_EQ(fyx.FileCount(), 0);
    EXPECT_EQ(fyx.CloseFile(), FYXclass::CloseResult::NothingOpen);

    EXPECT_EQ(fyx.OpenFile(dir.filePath("missing_en.fyx")), FYXclass::OpenResult::NoFile);
    EXPECT_EQ(fyx.OpenFile(dir.path()), FYXclass::OpenResult::NoFile);
    EXPECT_EQ(fyx.Handle(), 0);
    EXPECT_EQ(fyx.FyxID(), "**");
    EXPECT_EQ(fyx.FyxDate(), QString(10, u' '));

    ASSERT_EQ(fyx.OpenFile(good), FYXclass::OpenResult::Opened);
    const int16_t first = fyx.Handle();
    // Opening again closes the first file before taking a number.
    ASSERT_EQ(fyx.OpenFile(good), FYXclass::OpenResult::Opened);
    EXPECT_EQ(fyx.Handle(), first);
    EXPECT_EQ(platform::NumberedFilePosition(first + 1), -1);

    EXPECT_EQ(fyx.CloseFile(), FYXclass::CloseResult::Closed);
    EXPECT_EQ(fyx.Handle(), 0);
    EXPECT_EQ(platform::NumberedFilePosition(first), -1);
    EXPECT_EQ(fyx.CloseFile(), FYXclass::CloseResult::NothingOpen);

    int16_t handle = 0;
    {
        FYXclass scoped;
        ASSERT_EQ(scoped.OpenFile(good), FYXclass::OpenResult::Opened);
        handle = scoped.Handle();
    }
    EXPECT_EQ(platform::NumberedFilePosition(handle), -1);
}

TEST_F(PackageReader, WrongIdIsRefusedAndKeepsTheHeaderAsRead)
{
    FyxPackageSpec package = Package({Member(10, "data")});
    package.ID = QStringLiteral("rs");
    FYXclass fyx;
    EXPECT_EQ(fyx.OpenFile(Write("lower_en.fyx", package)), FYXclass::OpenResult::NotAPackage);
    EXPECT_EQ(fyx.Handle(), 0);
    EXPECT_EQ(fyx.FyxID(), "rs");
    EXPECT_EQ(fyx.FyxMajor(), 2);
    EXPECT_EQ(fyx.FileCount(), 1);
    EXPECT_EQ(fyx.Filename(1), "");
}

TEST_F(PackageReader, LanguageComesFromTheTwoCharactersBeforeTheExtension)
{
    const struct {
        const char* name;
        const char* language;
    } cases[] = {
        {"fw_en.fyx", "EN"}, {"fw_de.FyX", "DE"}, {"FW_it.FYX", "IT"},
        {"ru.fyx", "RU"},    {"fw_de.bin", ""},   {"fw_en.fyx.bak", ""},
    };
    for (const auto& c : cases) {
        FYXclass fyx;
        ASSERT_EQ(fyx.OpenFile(Write(c.name, Package({}))), FYXclass::OpenResult::Opened) << c.name;
        EXPECT_EQ(fyx.Language(), c.language) << c.name;
    }
}

} // namespace
