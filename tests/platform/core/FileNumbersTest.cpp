// Risk: two users of one file number lose each other's position, a short read passes as whole, a failure leaves
// no reason, or injected failures miss an operation.
#include "platform/core/FileNumbers.h"

#include "LogCapture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh file holding the ten digits "0123456789", so every byte's offset equals
// the digit stored there: a seek to 8 followed by a two-byte read gives "89".
class FileNumbers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("data.bin");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0123456789");
    }
    // Clears any failure count a test injected, so the next test's opens, seeks and reads are not
    // refused.
    void TearDown() override { platform::FailFileOperationsAfter(std::nullopt); }

    QTemporaryDir dir;
    QString path;
};

TEST_F(FileNumbers, NumbersShareOnePositionAndAreReusedAfterClosing)
{
    // The expected numbers 1 and 2 hold only if no other number is open when the test starts; 0 is
    // kept for a failed open.
    const int16_t first = platform::OpenNumberedFile(path);
    const int16_t second = platform::OpenNumberedFile(path);
    ASSERT_EQ(first, 1);
    ASSERT_EQ(second, 2);
    EXPECT_EQ(platform::NumberedFileSize(first), 10);

    EXPECT_EQ(platform::ReadNumberedFile(first, 3), QByteArray("012"));
    EXPECT_EQ(platform::ReadNumberedFile(first, 2), QByteArray("34"));
    // Each number keeps its own position, even on the same path: reading five bytes through the
    // first leaves the second at 0.
    EXPECT_EQ(platform::NumberedFilePosition(first), 5);
    EXPECT_EQ(platform::NumberedFilePosition(second), 0);

    ASSERT_TRUE(platform::SeekNumberedFile(first, 8));
    EXPECT_EQ(platform::ReadNumberedFile(first, 2), QByteArray("89"));
    // A zero-byte read succeeds and gives an empty array, unlike the failed reads below.
    EXPECT_EQ(platform::ReadNumberedFile(first, 0), QByteArray());

    EXPECT_TRUE(platform::CloseNumberedFile(first));
    // A second close of the same number reports false, and the closed number then reads as
    // position -1.
    EXPECT_FALSE(platform::CloseNumberedFile(first));
    EXPECT_EQ(platform::NumberedFilePosition(first), -1);
    // The freed number 1 is handed out again while 2 is still open, so the lowest free number is
    // reused.
    EXPECT_EQ(platform::OpenNumberedFile(path), first);
    EXPECT_TRUE(platform::CloseNumberedFile(first));
    EXPECT_TRUE(platform::CloseNumberedFile(second));
}

TEST_F(FileNumbers, ShortReadsBadSeeksAndUnknownNumbersFail)
{
    EXPECT_EQ(platform::OpenNumberedFile(dir.filePath("missing.bin")), 0);
    // Number 7 was never opened, so both calls fail.
    EXPECT_FALSE(platform::ReadNumberedFile(7, 1));
    EXPECT_FALSE(platform::SeekNumberedFile(7, 0));

    const int16_t number = platform::OpenNumberedFile(path);
    ASSERT_NE(number, 0);
    ASSERT_TRUE(platform::SeekNumberedFile(number, 6));
    // From byte 6 only "6789" is left, so a five-byte read fails instead of returning four bytes.
    EXPECT_FALSE(platform::ReadNumberedFile(number, 5));
    EXPECT_FALSE(platform::SeekNumberedFile(number, -1));
    EXPECT_FALSE(platform::ReadNumberedFile(number, -1));
    platform::CloseNumberedFile(number);
}

TEST_F(FileNumbers, EveryFailedOperationLogsItsReason)
{
    testsupport::LogCapture log;
    const QString missing = dir.filePath("missing.bin");
    EXPECT_EQ(platform::OpenNumberedFile(missing), 0);
    const int16_t number = platform::OpenNumberedFile(path);
    ASSERT_NE(number, 0);
    ASSERT_TRUE(platform::SeekNumberedFile(number, 6));
    EXPECT_FALSE(platform::ReadNumberedFile(number, 5));
    // With a count of 0 the very next operation already fails, using EIO, whose system text
    // appears in the warnings below.
    platform::FailFileOperationsAfter(0, EIO);
    EXPECT_FALSE(platform::SeekNumberedFile(number, 0));
    EXPECT_FALSE(platform::ReadNumberedFile(number, 1));
    EXPECT_EQ(platform::OpenNumberedFile(path), 0);
    platform::CloseNumberedFile(number);

    // One warning per failure, in call order; the short read has no system error, so its reason is
    // worded by itself, and the close at the end adds no line.
    EXPECT_EQ(log.Warnings("lumivane.platform.core"),
              (QStringList{"Cannot open " + missing + ": No such file or directory",
                           "Cannot read 5 bytes of " + path + ": the file ends first",
                           "Cannot move to byte 0 of " + path + ": Input/output error",
                           "Cannot read 1 bytes of " + path + ": Input/output error",
                           "Cannot open " + path + ": Input/output error"}));
}

TEST_F(FileNumbers, InjectedFailureCountsOpensSeeksAndReads)
{
    // A count of 3 lets the open, the seek and the first read through; every operation after them
    // fails until the count is cleared.
    platform::FailFileOperationsAfter(3);
    const int16_t number = platform::OpenNumberedFile(path);
    ASSERT_NE(number, 0);
    EXPECT_TRUE(platform::SeekNumberedFile(number, 1));
    EXPECT_EQ(platform::ReadNumberedFile(number, 1), QByteArray("1"));
    EXPECT_FALSE(platform::ReadNumberedFile(number, 1));
    EXPECT_FALSE(platform::SeekNumberedFile(number, 0));
    EXPECT_EQ(platform::OpenNumberedFile(path), 0);

    platform::FailFileOperationsAfter(std::nullopt);
    // The failed read and seek did not move the position, so after the one-byte read at byte 1 the
    // next read gives "2".
    EXPECT_EQ(platform::ReadNumberedFile(number, 1), QByteArray("2"));
    platform::CloseNumberedFile(number);
}

} // namespace
