// Risk: the simulated flash writes, erases or reads the wrong bytes, or an
// out-of-range call changes the unit, so flashing tests pass against a unit
// that does not behave like flash.
#include "SimUnit.h"

#include "platform/driver/DriverLibrary.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

namespace drv = platform::driver;

namespace {

// Erase block size in bytes; flashCmd addresses flash in blocks of this size.
constexpr qint64 kBlock = 16384;
// Page size. 32 pages fill a block, so page p of block b is page b*32+p.
constexpr qint64 kPage = 512;

const unsigned char* Bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

int32_t Flash(int32_t block, const QByteArray& data)
{
    return drv::flashCmd(block, Bytes(data), static_cast<int32_t>(data.size()));
}

class UnitFlash : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The member unit was built before SetUp, so the driver already reaches its folder. Every
        // test starts with a plugged, powered unit and an open link.
        unit.InitPlugged();
        ASSERT_EQ(drv::BulkOpen(), 0);
    }

    QByteArray FlashDigest() const
    {
        QFile file(unit.Folder() + QStringLiteral("/flash.bin"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // A SHA-1 of the state file lets a test compare the whole flash before and after calls.
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
    }

    SimUnit unit;
};

TEST_F(UnitFlash, WriteErasesEveryTouchedBlockAndWritesFromTheBlockStart)
{
    ASSERT_EQ(Flash(11, QByteArray(kBlock, '\x22')), 0);
    ASSERT_EQ(Flash(12, QByteArray(100, '\x33')), 0);
    // 20000 bytes reach 3616 bytes into block 11, so block 11 is erased as well. Its 0x22 bytes
    // end up as 0xFF after offset 20000, while block 12 lies outside the write.
    ASSERT_EQ(Flash(10, QByteArray(20000, '\x11')), 0);

    const QByteArray flash = unit.ReadFlash(10 * kBlock, 3 * kBlock);
    EXPECT_EQ(flash.left(20000), QByteArray(20000, '\x11'));
    EXPECT_EQ(flash.mid(20000, 2 * kBlock - 20000), QByteArray(2 * kBlock - 20000, '\xFF'))
        << "rest of block 11 erased";
    EXPECT_EQ(flash.mid(2 * kBlock, 100), QByteArray(100, '\x33')) << "block 12 untouched";

    // A one-byte write still erases its whole block.
    ASSERT_EQ(Flash(10, QByteArray(1, '\x00')), 0);
    const QByteArray block10 = unit.ReadFlash(10 * kBlock, kBlock);
    EXPECT_EQ(block10, QByteArray(1, '\x00') + QByteArray(kBlock - 1, '\xFF'));
}

TEST_F(UnitFlash, LargestWriteFillsTheLastFourBlocks)
{
    QByteArray data(65536, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    // 65536 bytes are four blocks, so blocks 508 to 511 are the last of the 512 that flashCmd
    // accepts. The i*7 pattern makes a shifted byte show.
    ASSERT_EQ(Flash(508, data), 0);
    EXPECT_EQ(unit.ReadFlash(508 * kBlock, 65536), data);
}

TEST_F(UnitFlash, PageBurnReplacesOnePageAndVersionCommandReadsIt)
{
    ASSERT_EQ(Flash(47, QByteArray(kBlock, '\x44')), 0);
    const QByteArray version("\x00\x02\x00\x05\x01\x2C", 6);
    // versionCmd reads this page as three big-endian 16-bit numbers, as the expected 2, 5 and 300
    // (0x012C) show.
    ASSERT_EQ(drv::burnPageCmd(47, 31, Bytes(version), 6), 0);

    const QByteArray page30 = unit.ReadFlash((47 * 32 + 30) * kPage, kPage);
    const QByteArray page31 = unit.ReadFlash((47 * 32 + 31) * kPage, kPage);
    EXPECT_EQ(page30, QByteArray(kPage, '\x44'));
    EXPECT_EQ(page31, version + QByteArray(kPage - 6, '\xFF'));

    int16_t major = 0, minor = 0, revision = 0;
    ASSERT_EQ(drv::versionCmd(major, minor, revision), 0);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 5);
    EXPECT_EQ(revision, 300);
}

TEST_F(UnitFlash, ReadCopiesWholePages)
{
    QByteArray data(3 * kPage, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i / 3);
    ASSERT_EQ(Flash(100, data), 0);
    QByteArray buffer(2 * kPage, '\x5A');
    // Page 100*32+1 is the second page of block 100, so the two pages read start at byte 512 of
    // the written data, whose i/3 pattern differs from page to page.
    ASSERT_EQ(drv::getFlashCmd(100 * 32 + 1, 2, reinterpret_cast<unsigned char*>(buffer.data())), 0);
    EXPECT_EQ(buffer, data.mid(kPage, 2 * kPage));
}

TEST_F(UnitFlash, OutOfRangeCallsFailAndChangeNothing)
{
    const QByteArray before = FlashDigest();
    const QByteArray big(65537, '\x01');
    const unsigned char* data = Bytes(big);
    struct Case {
        const char* what;
        int32_t result;
    };
    // Each call runs while the array is built, so all have run before the digest is compared.
    // Block 511 with 16385 bytes runs one byte past the last block, and 65537 is one more than the
    // largest write.
    const Case cases[] = {
        {"flash of 0 bytes", drv::flashCmd(0, data, 0)},
        {"flash of 65537 bytes", drv::flashCmd(0, data, 65537)},
        {"flash at block -1", drv::flashCmd(-1, data, 1)},
        {"flash past the end", drv::flashCmd(511, data, 16385)},
        {"flash at block 512", drv::flashCmd(512, data, 1)},
        {"flash without data", drv::flashCmd(0, nullptr, 1)},
        {"burn of page 32", drv::burnPageCmd(47, 32, data, 6)},
        {"burn of page -1", drv::burnPageCmd(47, -1, data, 6)},
        {"burn of 513 bytes", drv::burnPageCmd(47, 31, data, 513)},
        {"burn of 0 bytes", drv::burnPageCmd(47, 31, data, 0)},
        {"burn at block 512", drv::burnPageCmd(512, 0, data, 1)},
    };
    for (const Case& c : cases)
        EXPECT_NE(c.result, 0) << c.what;
    EXPECT_EQ(FlashDigest(), before);

    QByteArray buffer(2 * kPage, '\x5A');
    auto* out = reinterpret_cast<unsigned char*>(buffer.data());
    // Page 16383 is the last one, so two pages from there go past the end. The buffer must keep
    // its 0x5A fill after all three failures.
    EXPECT_NE(drv::getFlashCmd(16383, 2, out), 0);
    EXPECT_NE(drv::getFlashCmd(-1, 1, out), 0);
    EXPECT_NE(drv::getFlashCmd(0, 0, out), 0);
    EXPECT_EQ(buffer, QByteArray(2 * kPage, '\x5A'));
}

} // namespace
