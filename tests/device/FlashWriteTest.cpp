// Risk: a flashed package does not reach the unit byte for byte (pieces, chunks, the database block, the version page)
// or the bar misleads, also once the members add up past 2 GiB.
#include "FlasherTestSupport.h"

#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int32_t kBlock = usbMessageHandler::kFlashBlockSize;
constexpr int32_t kFlashBlocks = 512; // the simulated unit's 8 MiB

// 255 members, all pointing at the first one's data: a small package whose
// lengths add up to 255 times that data.
FyxPackageSpec SharedDataPackage(FyxPackageSpec package, const FyxMemberSpec& first)
{
    package.Members = {first};
    for (int i = 1; i < 255; ++i) {
        FyxMemberSpec member;
        member.Name = QStringLiteral("M%1.BIN").arg(i);
        member.Block = first.Block;
        member.DataOf = 0;
        package.Members.append(member);
    }
    return package;
}

} // namespace

TEST_F(FlasherTest, PackageReachesTheUnitBlockByBlockInPiecesAndChunks)
{
    // 300000 bytes at block 10: a piece of 262144 (chunks at 10, 14, 18, 22)
    // and a piece of 37856 (one chunk at 26).
    const QList<FyxMemberSpec> members = {Pattern(10, 300000, QStringLiteral("MAIN.BIN")),
                                          Pattern(100, 5000, QStringLiteral("FONT.BIN"))};
    const QString path = WritePackage(members);

    EXPECT_TRUE(Flash(path));

    // Read back one flash block at a time.
    for (const FyxMemberSpec& member : members) {
        for (qsizetype offset = 0; offset < member.Data.size(); offset += kBlock) {
            const QByteArray expected = member.Data.mid(offset, kBlock);
            const int32_t block = member.Block + static_cast<int32_t>(offset / kBlock);
            EXPECT_EQ(FlashAt(block, expected.size()), expected) << member.Name.toStdString() << " block " << block;
        }
    }
    EXPECT_EQ(FlashAt(29, kBlock), QByteArray(kBlock, '\xFF')) << "nothing past the member";
    EXPECT_EQ(Calls(QStringLiteral("flashCmd")),
              (QStringList{"flashCmd block=10 len=65536 -> 0", "flashCmd block=14 len=65536 -> 0",
                           "flashCmd block=18 len=65536 -> 0", "flashCmd block=22 len=65536 -> 0",
                           "flashCmd block=26 len=37856 -> 0", "flashCmd block=100 len=5000 -> 0"}));
    // One opening of the link per piece, one for the version page.
    EXPECT_EQ(Calls(QStringLiteral("BulkOpen")).size(), 4);
    EXPECT_EQ(Calls(QStringLiteral("BulkClose")).size(), 4);
    EXPECT_EQ(Calls(QStringLiteral("burnPageCmd")), QStringList{"burnPageCmd block=47 page=31 len=6 -> 0"});
    EXPECT_EQ(Firmware(), QStringLiteral("2.5.300"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(plainMessages.isEmpty());
    EXPECT_EQ(bar.values.back(), 100);
}

TEST_F(FlasherTest, VersionPageHoldsTheVersionHighByteFirst)
{
    struct Case {
        int32_t major, minor, revision;
        QByteArray bytes;
    };
    const Case cases[] = {
        {2, 5, 300, QByteArray::fromHex("00020005012C")},
        {32767, 256, 0, QByteArray::fromHex("7FFF01000000")},
        // A negative field keeps its 16-bit pattern, which the unit reads back as the same number.
        {-2, 0, 1, QByteArray::fromHex("FFFE00000001")},
    };
    for (const Case& c : cases) {
        usbMessageHandler::WriteVersionPage(47, 31, c.major, c.minor, c.revision);
        EXPECT_EQ(unit.ReadFlash(785920, 6), c.bytes) << c.major << "." << c.minor << "." << c.revision;
    }
    int32_t major = 0, minor = 0, revision = 0;
    ASSERT_TRUE(usbMessageHandler::GetVersion(major, minor, revision));
    EXPECT_EQ(major, -2);
    EXPECT_EQ(revision, 1);
}

TEST_F(FlasherTest, DatabaseOfEitherSizeEndsWhollyInTheUnit)
{
    struct Case {
        qsizetype size;
        QStringList writes;
    };
    const Case cases[] = {
        // Blocks 51 to 53 take their share of the first chunk in the first
        // pass; block 50 gets the marker byte, then its full block at the end.
        {100000,
         {"flashCmd block=50 len=1 -> 0", "flashCmd block=51 len=49152 -> 0", "flashCmd block=54 len=34464 -> 0",
          "flashCmd block=50 len=16384 -> 0"}},
        // A short database: the final pass sends its own bytes only.
        {1000, {"flashCmd block=50 len=1 -> 0", "flashCmd block=50 len=1000 -> 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        unit.InitPlugged({QStringLiteral("--firmware"), QStringLiteral("2.0.0")});
        // Stale data where the database goes, and a member after it in the file.
        ASSERT_TRUE(Flash(WritePackage({Pattern(50, 7 * kBlock, QStringLiteral("OLD.DB"))})));
        unit.ClearLog();
        const FyxMemberSpec database = Pattern(50, c.size, QStringLiteral("MAP.DB"));
        const FyxMemberSpec next = Pattern(200, 3000, QStringLiteral("NEXT.BIN"));

        ASSERT_TRUE(Flash(WritePackage({database, next})));

        EXPECT_EQ(Calls(QStringLiteral("flashCmd")), c.writes + QStringList{"flashCmd block=200 len=3000 -> 0"});
        const QByteArray blocks = FlashAt(50, 7 * kBlock);
        EXPECT_EQ(blocks.left(c.size), database.Data);
        const qsizetype coveredEnd = (c.size + kBlock - 1) / kBlock * kBlock;
        EXPECT_EQ(blocks.mid(c.size, coveredEnd - c.size), QByteArray(coveredEnd - c.size, '\xFF'))
            << "the rest of the last block is erased, not filled from the file";
    }
}

TEST_F(FlasherTest, SkippedDatabaseIsNeitherCheckedNorWritten)
{
    FyxMemberSpec database = Pattern(50, 20000, QStringLiteral("MAP.DB"));
    database.CRC = 12345; // would fail its check
    const FyxMemberSpec program = Pattern(10, 1000, QStringLiteral("MAIN.BIN"));

    EXPECT_TRUE(Flash(WritePackage({program, database}), true));

    EXPECT_EQ(Calls(QStringLiteral("flashCmd")), QStringList{"flashCmd block=10 len=1000 -> 0"});
    EXPECT_EQ(FlashAt(10, 1000), program.Data);
    EXPECT_EQ(FlashAt(50, 2 * kBlock), QByteArray(2 * kBlock, '\xFF'));
    EXPECT_EQ(Firmware(), QStringLiteral("2.5.300"));
    EXPECT_TRUE(asked.isEmpty());
    // Total 1100: checked 1000 shows 100 of 1100, 9 per cent.
    EXPECT_EQ(bar.values, (std::vector<int32_t>{0, 9, 100, 100}));
}

TEST_F(FlasherTest, OtherMemberReachingBlock50WritesItInFull)
{
    // Its second piece starts at block 50; only the database's own first
    // pass may put a marker byte there.
    const FyxMemberSpec member = Pattern(34, 300000, QStringLiteral("BIG.BIN"));

    EXPECT_TRUE(Flash(WritePackage({member})));

    EXPECT_EQ(FlashAt(50, kBlock), member.Data.mid(16 * kBlock, kBlock));
    EXPECT_FALSE(unit.Log().contains(QStringLiteral("flashCmd block=50 len=1 -> 0")));
}

TEST_F(FlasherTest, BarFollowsCheckingThenWritingAndPollsRunWithTheLinkClosed)
{
    QList<bool> linkOpenAtPoll;
    onPoll = [&] { linkOpenAtPoll.append(unit.Status().value(QStringLiteral("link_open")).toBool()); };

    EXPECT_TRUE(Flash(WritePackage({Pattern(10, 1000), Pattern(20, 3000)})));

    // Total 4400: checks show 100 and 400 of it, writing continues from 400.
    EXPECT_EQ(bar.values, (std::vector<int32_t>{0, 2, 9, 32, 100, 100}));
    // After each member's check and after each piece.
    EXPECT_EQ(linkOpenAtPoll, (QList<bool>{false, false, false, false}));
}

TEST_F(FlasherTest, NothingToWriteStillWritesTheVersion)
{
    EXPECT_TRUE(Flash(WritePackage({Pattern(10, 0), Pattern(50, 0)})));

    EXPECT_TRUE(Calls(QStringLiteral("flashCmd")).isEmpty());
    EXPECT_EQ(Firmware(), QStringLiteral("2.5.300"));
    EXPECT_EQ(std::ranges::max(bar.values), 0);
}

TEST_F(FlasherTest, CheckingMembersThatAddUpPast2GiBCountsOnWithoutWrapping)
{
    // 255 x 9,000,000 bytes: 2,295,000,000 to check. The data runs past the
    // unit's flash, which refuses the chunk at block 510.
    const FyxMemberSpec first = Pattern(10, 9000000);
    const QString path = Write(QStringLiteral("FW_EN.fyx"), SharedDataPackage(Package({}), first));
    ASSERT_LT(QFileInfo(path).size(), 9100000);

    EXPECT_FALSE(Flash(path));

    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].prompt,
              QStringLiteral("A problem occurred while flashing Block 510\r\n\r\nWould you like to Retry?"));
    const qsizetype written = (kFlashBlocks - 10 - 2) * qsizetype{kBlock};
    EXPECT_EQ(FlashAt(10, written), first.Data.left(written)) << "every member passed its check";
    EXPECT_TRUE(Calls(QStringLiteral("burnPageCmd")).isEmpty());
    // Checking showed a tenth of 2,295,000,000 of 2,524,500,000, step by step.
    EXPECT_TRUE(std::ranges::is_sorted(bar.values));
    EXPECT_EQ(bar.values.front(), 0);
    EXPECT_EQ(bar.values.back(), 9);
}

TEST_F(FlasherTest, WritingMembersThatAddUpPast2GiBEndsFull)
{
    // 255 times the whole flash: 2,139,095,040 bytes, 2,353,004,544 counted
    // with the check's share.
    const FyxMemberSpec first = Pattern(0, kFlashBlocks * kBlock);

    EXPECT_TRUE(Flash(Write(QStringLiteral("FW_EN.fyx"), SharedDataPackage(Package({}), first))));

    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(Calls(QStringLiteral("flashCmd")).size(), 255 * kFlashBlocks / 4);
    // The version page is the last write, over the data.
    QByteArray expected = first.Data;
    expected.replace(785920, 512, QByteArray::fromHex("00020005012C") + QByteArray(506, '\xFF'));
    EXPECT_EQ(FlashAt(0, kFlashBlocks * kBlock), expected);
    EXPECT_TRUE(std::ranges::is_sorted(bar.values));
    EXPECT_EQ(bar.values.back(), 100);
}
