// Risk: a corrupt member passes its CRC check, a good one fails, or the progress bar and the caller's running count
// drift from the data read.
#include "PackageTestSupport.h"

#include "package/FYXclass.h"
#include "package/Progress.h"

#include <QCoreApplication>

namespace {

using CrcCheck = PackageFolder;

TEST_F(CrcCheck, StandardCrc32PassesAndAnyDifferenceFails)
{
    FyxMemberSpec digits = Member(10, "123456789");
    digits.CRC = -873187034; // 0xCBF43926, the standard check value
    // An empty member with a stored CRC of 0 passes. The next one, with 1, must fail.
    FyxMemberSpec empty = Member(11, {});
    FyxMemberSpec emptyWithCrc = Member(12, {});
    emptyWithCrc.CRC = 1;
    FyxMemberSpec large = Member(13, PatternBytes(100000, 3));
    FyxMemberSpec flipped = Member(14, PatternBytes(5000, 4));
    // The true CRC with its top bit flipped, so a difference of a single bit must fail.
    flipped.CRC = static_cast<int32_t>(FyxCrc32(flipped.Data) ^ 0x80000000u);

    FYXclass fyx;
    ASSERT_EQ(fyx.OpenFile(Write("fw_en.fyx", Package({digits, empty, emptyWithCrc, large, flipped}))),
              FYXclass::OpenResult::Opened);
    RecordingBar bar;
    int64_t done = 0;
    // A large total keeps the percentages shown small; only the checks' results and the running
    // count matter here.
    int64_t total = 1000000;
    EXPECT_TRUE(fyx.CheckCRC(1, bar, done, total));
    // An empty member's register goes straight to its final value, 0.
    EXPECT_TRUE(fyx.CheckCRC(2, bar, done, total));
    EXPECT_FALSE(fyx.CheckCRC(3, bar, done, total));
    EXPECT_TRUE(fyx.CheckCRC(4, bar, done, total));
    EXPECT_FALSE(fyx.CheckCRC(5, bar, done, total));
    // done grows by each member's length whether its check passes or fails: 9 + 0 + 0 + 100000 +
    // 5000.
    EXPECT_EQ(done, 9 + 100000 + 5000);
}

TEST_F(CrcCheck, ReadsInChunksAndLeavesThePositionAfterTheMember)
{
    FYXclass fyx;
    ASSERT_EQ(fyx.OpenFile(Write("fw_en.fyx", Package({Member(10, PatternBytes(10000, 1)), Member(20, "tail")}))),
              FYXclass::OpenResult::Opened);
    RecordingBar bar;
    int64_t done = 0;
    int64_t total = 11000;
    // The bar records done at each update, which shows reads of 4096 bytes with a short last
    // chunk.
    bar.watchedCount = &done;
    ASSERT_TRUE(fyx.CheckCRC(1, bar, done, total));
    EXPECT_EQ(bar.countsSeen, (std::vector<int64_t>{4096, 8192, 10000}));
    // Done 4096, 8192, 10000: a tenth of each (410, 819, 1000) of 11000.
    EXPECT_EQ(bar.values, (std::vector<int32_t>{4, 7, 9}));
    // FilePos counts from 1, so the byte offset after member 1 is FilePos(1) - 1 + 10000. The next
    // read returns member 2's bytes.
    EXPECT_EQ(platform::NumberedFilePosition(fyx.Handle()), fyx.FilePos(1) - 1 + 10000);
    EXPECT_EQ(platform::ReadNumberedFile(fyx.Handle(), 4), QByteArray("tail"));
}

TEST_F(CrcCheck, ShowsATenthOfTheRunningCountRoundedHalfToEven)
{
    const struct {
        int64_t doneBefore;
        int32_t length;
        int32_t total;
        std::vector<int32_t> shown;
    } cases[] = {
        {1000, 4000, 11000, {5}}, // 500 of 11000 = 4.55 per cent
        {0, 25, 100, {2}},        // 2.5 rounds to 2
        {15, 20, 100, {4}},       // 3.5 rounds to 4
        {0, 100, 0, {0}},         // no total: 0
        {0, 0, 100, {}},          // nothing read: nothing shown
    };
    for (const auto& c : cases) {
        FYXclass fyx;
        ASSERT_EQ(fyx.OpenFile(Write("fw_en.fyx", Package({Member(1, PatternBytes(c.length, 9))}))),
                  FYXclass::OpenResult::Opened);
        RecordingBar bar;
        int64_t done = c.doneBefore;
        int64_t total = c.total;
        EXPECT_TRUE(fyx.CheckCRC(1, bar, done, total));
        // done advances by the member's length while total is left unchanged. For example, 15 + 20
        // gives 35, a tenth is 3.5 of 100, and that rounds to 4.
        EXPECT_EQ(done, c.doneBefore + c.length);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(bar.values, c.shown) << c.doneBefore << " + " << c.length << " of " << c.total;
    }
}

TEST_F(CrcCheck, ClosedObjectOrIndexOutOfRangeDoesNothing)
{
    const QString path = Write("fw_en.fyx", Package({Member(10, "data")}));
    FYXclass fyx;
    RecordingBar bar;
    int64_t done = 7;
    int64_t total = 100;
    // Before any file is opened, the check fails without reading.
    EXPECT_FALSE(fyx.CheckCRC(1, bar, done, total));
    ASSERT_EQ(fyx.OpenFile(path), FYXclass::OpenResult::Opened);
    // Member indices run from 1 to FileCount, so 0 and 2 are out of range for a one-member
    // package.
    EXPECT_FALSE(fyx.CheckCRC(0, bar, done, total));
    EXPECT_FALSE(fyx.CheckCRC(2, bar, done, total));
    fyx.CloseFile();
    EXPECT_FALSE(fyx.CheckCRC(1, bar, done, total));
    // No refused call touched the running count or the bar.
    EXPECT_EQ(done, 7);
    EXPECT_TRUE(bar.values.empty());
}

TEST(Progress, PercentOfTotalRoundedHalfToEvenCappedAt100)
{
    const struct {
        int64_t done;
        int64_t total;
        int32_t percent;
    } cases[] = {
        {0, 0, 0},
        {5, 0, 0},
        {100, 4400, 2},
        {400, 4400, 9},
        {1400, 4400, 32},
        {4400, 4400, 100},
        {5000, 4400, 100},
        {1, 200, 0},
        {3, 200, 2},
        {-50, 100, -50},
        // Counts past 2 GiB (members sharing their data).
        {229500000, 2524500000, 9},
        {3000000000, 4000000000, 75},
        {2524500000, 2524500000, 100},
        {6000000000, 4000000000, 100},
    };
    for (const auto& c : cases) {
        RecordingBar bar;
        UpdateProgress(bar, c.done, c.total);
        EXPECT_EQ(bar.values, std::vector<int32_t>{c.percent}) << c.done << " of " << c.total;
    }
}

TEST(Progress, LetsTheMessageLoopRun)
{
    bool ran = false;
    // Queued, so the lambda can run only when pending events are processed.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
    RecordingBar bar;
    UpdateProgress(bar, 1, 2);
    // UpdateProgress processed pending events before returning.
    EXPECT_TRUE(ran);
}

} // namespace
