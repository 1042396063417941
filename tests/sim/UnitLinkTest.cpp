// Risk: the simulated unit answers while unplugged, switched off or with the
// link closed, ignores the faults set for it, or logs calls other than as
// they happened, so the program's error paths go untested.
#include "SimUnit.h"
#include "WaitFor.h"

#include "platform/driver/DriverLibrary.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace drv = platform::driver;

namespace {

// The byte the flash calls write. Reading 0x42 back shows a write landed, and reading 0xFF shows
// it did not.
const unsigned char kByte[1] = {0x42};

TEST(UnitLink, CommandsNeedTheOpenLinkOfAPluggedPoweredUnit)
{
    SimUnit unit;
    ASSERT_EQ(unit.Ctl({"init"}), 0);
    int32_t major = 0, minor = 0, build = 0;
    // getDllVersion answers even on an unplugged unit, while BulkOpen needs the unit plugged and
    // switched on, and every command after it needs the open link.
    EXPECT_EQ(drv::getDllVersion(major, minor, build), 0) << "needs no link";
    EXPECT_EQ(QString("%1.%2.%3").arg(major).arg(minor).arg(build), "1.4.2");

    float volts = 0;
    EXPECT_NE(drv::BulkOpen(), 0) << "unplugged";
    EXPECT_NE(drv::getBatteryLevel(volts), 0);
    ASSERT_EQ(unit.Ctl({"plug"}), 0);
    ASSERT_EQ(unit.Ctl({"off"}), 0);
    EXPECT_NE(drv::BulkOpen(), 0) << "switched off";
    ASSERT_EQ(unit.Ctl({"on"}), 0);
    ASSERT_EQ(drv::BulkOpen(), 0);
    EXPECT_EQ(drv::getBatteryLevel(volts), 0);
    // 4.0 V is the battery reading of a unit set up with plain init.
    EXPECT_FLOAT_EQ(volts, 4.0f);
    EXPECT_EQ(drv::BulkClose(), 0);
    EXPECT_NE(drv::getBatteryLevel(volts), 0) << "link closed";
    EXPECT_NE(drv::flashCmd(0, kByte, 1), 0);
    EXPECT_NE(drv::killGPS(), 0);
    EXPECT_NE(drv::powerdownCmd(), 0);

    ASSERT_EQ(drv::BulkOpen(), 0);
    ASSERT_EQ(unit.Ctl({"unplug"}), 0);
    EXPECT_NE(drv::getBatteryLevel(volts), 0) << "unplugging drops the link";
    // Unplugging with the link open also closes it, as link_open in unitctl's status shows.
    EXPECT_FALSE(unit.Status()["link_open"].toBool());
}

TEST(UnitLink, PowerDownAndGpsOffLastUntilTheNextPowerOn)
{
    SimUnit unit;
    unit.InitPlugged();
    ASSERT_EQ(drv::BulkOpen(), 0);
    // Power-down and killGPS change only power and GPS. The unit stays plugged and refuses
    // BulkOpen until unitctl turns it on, and turning it on brings the GPS back.
    ASSERT_EQ(drv::killGPS(), 0);
    EXPECT_FALSE(unit.Status()["gps"].toBool());
    ASSERT_EQ(drv::powerdownCmd(), 0);
    drv::BulkClose();
    QJsonObject status = unit.Status();
    EXPECT_FALSE(status["powered"].toBool());
    EXPECT_TRUE(status["plugged"].toBool());
    EXPECT_NE(drv::BulkOpen(), 0);

    ASSERT_EQ(unit.Ctl({"on"}), 0);
    EXPECT_TRUE(unit.Status()["gps"].toBool());
    EXPECT_EQ(drv::BulkOpen(), 0);
}

TEST(UnitLink, AutomaticPowerOnAfterTheSetDelay)
{
    SimUnit unit;
    unit.InitPlugged();
    ASSERT_EQ(unit.Ctl({"auto-on", "1"}), 0);
    ASSERT_EQ(drv::BulkOpen(), 0);
    ASSERT_EQ(drv::powerdownCmd(), 0);
    drv::BulkClose();
    // This immediate BulkOpen must still fail, so the unit does not come back at once. WaitFor
    // then polls until it opens after the delay, and the GPS is back as with a manual power-on.
    EXPECT_NE(drv::BulkOpen(), 0);
    EXPECT_TRUE(testsupport::WaitFor([] { return drv::BulkOpen() == 0; }));
    EXPECT_TRUE(unit.Status()["gps"].toBool());
}

TEST(UnitLink, InjectedFaultsFailTheNextCallsOnly)
{
    SimUnit unit;
    unit.InitPlugged({"--battery", "3.7"});
    ASSERT_EQ(unit.Ctl({"fail", "open", "1"}), 0);
    ASSERT_EQ(unit.Ctl({"fail", "flash", "2"}), 0);
    ASSERT_EQ(unit.Ctl({"fail", "battery", "1"}), 0);

    // Each count fails that many of the next calls of its kind. Here the first open fails and the
    // second works, and the first two writes to block 3 fail while the third lands.
    EXPECT_NE(drv::BulkOpen(), 0);
    ASSERT_EQ(drv::BulkOpen(), 0);
    EXPECT_NE(drv::flashCmd(3, kByte, 1), 0);
    EXPECT_NE(drv::flashCmd(3, kByte, 1), 0);
    EXPECT_EQ(unit.ReadFlash(3 * 16384, 1), QByteArray(1, '\xFF')) << "a failed write changes nothing";
    EXPECT_EQ(drv::flashCmd(3, kByte, 1), 0);
    EXPECT_EQ(unit.ReadFlash(3 * 16384, 1), QByteArray(1, '\x42'));

    float volts = 1.5f;
    EXPECT_NE(drv::getBatteryLevel(volts), 0);
    EXPECT_FLOAT_EQ(volts, 1.5f) << "a failed reading leaves the value";
    EXPECT_EQ(drv::getBatteryLevel(volts), 0);
    EXPECT_FLOAT_EQ(volts, 3.7f);
    // 1 + 2 + 1 injected failures make the 4.
    EXPECT_EQ(unit.Status()["failed_calls"].toInt(), 4);
}

TEST(UnitLink, UnplugsAfterTheSetNumberOfFlashWrites)
{
    SimUnit unit;
    unit.InitPlugged();
    ASSERT_EQ(unit.Ctl({"unplug-after-writes", "2"}), 0);
    ASSERT_EQ(drv::BulkOpen(), 0);
    // The count is of successful writes. The second one unplugs the unit and the third fails;
    // after plugging in again, writes work because the fault does not rearm.
    EXPECT_EQ(drv::flashCmd(0, kByte, 1), 0);
    EXPECT_TRUE(unit.Status()["plugged"].toBool());
    EXPECT_EQ(drv::flashCmd(1, kByte, 1), 0);
    EXPECT_FALSE(unit.Status()["plugged"].toBool());
    EXPECT_NE(drv::flashCmd(2, kByte, 1), 0);
    EXPECT_NE(drv::BulkOpen(), 0);
    EXPECT_EQ(unit.Ctl({"plug"}), 0);
    EXPECT_EQ(drv::BulkOpen(), 0) << "the fault fires once";
    EXPECT_EQ(drv::flashCmd(2, kByte, 1), 0);
}

TEST(UnitLink, LogListsEveryCallWithItsArgumentsAndResult)
{
    SimUnit unit;
    unit.InitPlugged();
    int32_t a = 0, b = 0, c = 0;
    int16_t x = 0, y = 0, z = 0;
    float volts = 0;
    unsigned char page[512];
    drv::getDllVersion(a, b, c);
    // Called before BulkOpen, this call fails with 1 yet is still logged and counted, so calls
    // holds 2 for getFlashCmd. Page 1536 is page 0 of block 48.
    drv::getFlashCmd(1536, 1, page);
    drv::BulkOpen();
    drv::getFlashCmd(1536, 1, page);
    drv::versionCmd(x, y, z);
    drv::getBatteryLevel(volts);
    drv::flashCmd(50, kByte, 1);
    drv::burnPageCmd(47, 31, kByte, 1);
    drv::killGPS();
    drv::powerdownCmd();
    drv::BulkClose();
    EXPECT_EQ(unit.Log(), QStringList({
                              "getDllVersion -> 0",
                              "getFlashCmd page=1536 count=1 -> 1",
                              "BulkOpen -> 0",
                              "getFlashCmd page=1536 count=1 -> 0",
                              "versionCmd -> 0",
                              "getBatteryLevel -> 0",
                              "flashCmd block=50 len=1 -> 0",
                              "burnPageCmd block=47 page=31 len=1 -> 0",
                              "killGPS -> 0",
                              "powerdownCmd -> 0",
                              "BulkClose -> 0",
                          }));
    const QJsonObject calls = unit.Status()["calls"].toObject();
    EXPECT_EQ(calls["getFlashCmd"].toInt(), 2);
    EXPECT_EQ(calls["BulkOpen"].toInt(), 1);
}

TEST(UnitLink, ProgramAndUnitctlShareTheUnitUnderOneLock)
{
    SimUnit unit;
    unit.InitPlugged();
    constexpr int kCalls = 200;
    ASSERT_EQ(unit.Ctl({"fail", "battery", QString::number(kCalls)}), 0);
    // unitctl rewrites the whole state while each library call uses up one
    // injected fault; without the lock some would be lost or come back.
    QList<QProcess*> controls;
    for (int i = 0; i < 8; ++i) {
        auto* process = new QProcess;
        // Eight unitctl processes set the battery value to 3.0 to 3.7 while the loop runs. They
        // are started without waiting, so they overlap the 200 calls.
        process->start(SimUnit::ProgramFolder() + "/unitctl", {"battery", QString::number(3 + i / 10.0)});
        controls.append(process);
    }
    float volts = 0;
    ASSERT_EQ(drv::BulkOpen(), 0);
    for (int i = 0; i < kCalls; ++i)
        drv::getBatteryLevel(volts);
    for (QProcess* process : controls) {
        EXPECT_TRUE(process->waitForFinished(30000));
        EXPECT_EQ(process->exitCode(), 0);
        delete process;
    }
    const QJsonObject status = unit.Status();
    // Every one of the 200 faults is used exactly once. The log holds the 200 battery calls plus
    // BulkOpen, with no line from unitctl.
    EXPECT_EQ(status["faults"].toObject()["battery"].toInt(), 0);
    EXPECT_EQ(status["calls"].toObject()["getBatteryLevel"].toInt(), kCalls);
    EXPECT_EQ(status["failed_calls"].toInt(), kCalls);
    EXPECT_EQ(unit.Log().size(), kCalls + 1);
    EXPECT_EQ(drv::getBatteryLevel(volts), 0) << "every fault used up";
}

} // namespace
