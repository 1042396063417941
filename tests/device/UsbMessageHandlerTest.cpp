// Risk: the wrappers misread the unit (identity page, versions, battery),
// leave the link open or send commands after a failed open, or handle a
// missing or outdated driver library other than by its message and ending.
#include "DeviceTestSupport.h"

#include "device/UnitIdentityPage.h"
#include "device/UsbMessageHandler.h"
#include "platform/driver/DriverLibrary.h"

#include <QFile>
#include <QTemporaryDir>

namespace usb = usbMessageHandler;

namespace {

// The exact prompt expected when the driver folder holds no library file.
const QString kMissingFile = "File 'Lumivane.dll' is missing!";

// The prompt for a library function that cannot be resolved; label is the driver function's name,
// and the lines are separated by CRLF pairs.
QString NotSupported(const QString& label)
{
    return "Function '" + label
           + "' not supported in this version of Lumivane.dll\r\n\r\n"
             "Please upgrade your Lumivane application";
}

class UsbMessageHandler : public DeviceTest {};

TEST_F(UsbMessageHandler, ReadsBackTheUnitThatUnitctlSetUp)
{
    unit.InitPlugged({"--serial", "12345", "--language", "DE", "--firmware", "1.2.7", "--battery", "3.7"});
    int32_t dllMajor = 0, dllMinor = 0, dllBuild = 0;
    usb::GetDllVersion(dllMajor, dllMinor, dllBuild);
    EXPECT_EQ(QString("%1.%2.%3").arg(dllMajor).arg(dllMinor).arg(dllBuild), "1.4.2");
    EXPECT_TRUE(usb::IsUnitConnected());
    int32_t major = 0, minor = 0, revision = 0;
    EXPECT_TRUE(usb::GetVersion(major, minor, revision));
    EXPECT_EQ(QString("%1.%2.%3").arg(major).arg(minor).arg(revision), "1.2.7");
    EXPECT_EQ(usb::GetSerialNumber(), "12345");
    // The code is each language character as two hex digits, so "DE" yields 0x44 and 0x45.
    EXPECT_EQ(usb::GetUnitLanguageCode(), "4445");
    float volts = 0;
    EXPECT_TRUE(usb::GetBatteryLevel(volts));
    EXPECT_FLOAT_EQ(volts, 3.7f);
    EXPECT_TRUE(usb::KillGPS());
    EXPECT_TRUE(usb::PowerDown());

    // One row for each wrapper's open, command and close.
    // clang-format off
    EXPECT_EQ(unit.Log(), QStringList({
                              "getDllVersion -> 0",
                              "BulkOpen -> 0", "BulkClose -> 0",
                              "BulkOpen -> 0", "versionCmd -> 0", "BulkClose -> 0",
                              "BulkOpen -> 0", "getFlashCmd page=1536 count=1 -> 0", "BulkClose -> 0",
                              "BulkOpen -> 0", "getFlashCmd page=1536 count=1 -> 0", "BulkClose -> 0",
                              "BulkOpen -> 0", "getBatteryLevel -> 0", "BulkClose -> 0",
                              "BulkOpen -> 0", "killGPS -> 0", "BulkClose -> 0",
                              "BulkOpen -> 0", "powerdownCmd -> 0", "BulkClose -> 0",
                          }));
    // clang-format on
    const QJsonObject status = unit.Status();
    // These read the simulated unit's own state: KillGPS and PowerDown took effect, and the last
    // wrapper left the link closed.
    EXPECT_FALSE(status["gps"].toBool());
    EXPECT_FALSE(status["powered"].toBool());
    EXPECT_FALSE(status["link_open"].toBool());
    // A healthy run shows no message and never asks to end the program.
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(endings.isEmpty());
}

TEST_F(UsbMessageHandler, VersionNumbersAreSignExtended)
{
    // Each part is read as a signed 16-bit value: 65535 becomes -1, 32768 becomes -32768, and
    // 32767 stays as it is.
    unit.InitPlugged({"--firmware", "65535.32768.32767"});
    int32_t major = 0, minor = 0, revision = 0;
    ASSERT_TRUE(usb::GetVersion(major, minor, revision));
    EXPECT_EQ(major, -1);
    EXPECT_EQ(minor, -32768);
    EXPECT_EQ(revision, 32767);
}

TEST_F(UsbMessageHandler, IdentityPageDecoding)
{
    unit.InitPlugged();
    struct Case {
        const char* what;
        QByteArray start;    // bytes from offset 0
        QByteArray language; // bytes 268 and 269
        QString serial;
        QString languageCode;
    };
    // The four bytes that must open the page; the reversed case shows that byte order counts,
    // since there both results are empty.
    const QByteArray marker("\xAD\xFB\xCA\xDE", 4);
    // The serial is the signed little-endian 32-bit value after the marker: 39 30 00 00 is 0x3039
    // = 12345, and 00 00 00 80 is the lowest int. The language code is byte 269 in hex, then byte
    // 268: "NE" gives "45" then "4E".
    const Case cases[] = {
        {"serial 12345", marker + QByteArray("\x39\x30\x00\x00", 4), "NE", "12345", "454E"},
        {"serial -1", marker + QByteArray(4, '\xFF'), "ED", "-1", "4445"},
        {"lowest serial", marker + QByteArray("\x00\x00\x00\x80", 4), "**", "-2147483648", "2A2A"},
        {"language bytes 0", marker + QByteArray(4, '\0'), QByteArray(2, '\0'), "0", "0000"},
        {"all 0xFF", QByteArray(8, '\xFF'), QByteArray(2, '\xFF'), "", ""},
        {"all zero", QByteArray(8, '\0'), QByteArray(2, '\0'), "", ""},
        {"marker bytes reversed", QByteArray("\xDE\xCA\xFB\xAD\x39\x30\x00\x00", 8), "NE", "", ""},
    };
    for (const Case& c : cases) {
        // The page starts as erased flash, all 0xFF, and only the serial and language bytes are
        // laid over it.
        QByteArray page(UnitIdentityPage::Size, '\xFF');
        page.replace(0, c.start.size(), c.start);
        page.replace(268, 2, c.language);
        // Writing through the driver directly makes the wrappers read what this case put there,
        // not what InitPlugged wrote.
        ASSERT_EQ(platform::driver::BulkOpen(), 0);
        // Page 1536 starts block 48.
        ASSERT_EQ(platform::driver::flashCmd(48, reinterpret_cast<const unsigned char*>(page.constData()), 512), 0);
        platform::driver::BulkClose();
        EXPECT_EQ(usb::GetSerialNumber(), c.serial) << c.what;
        EXPECT_EQ(usb::GetUnitLanguageCode(), c.languageCode) << c.what;
    }
}

TEST_F(UsbMessageHandler, HexByte)
{
    // Always two upper-case hex digits, with a leading zero below 16.
    const std::pair<int32_t, const char*> cases[] = {{0, "00"},  {10, "0A"},  {15, "0F"},
                                                     {16, "10"}, {171, "AB"}, {255, "FF"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(usb::HexByte(value), text) << value;
}

TEST_F(UsbMessageHandler, FailedOpenSendsNothingAndClosesNothing)
{
    ASSERT_EQ(unit.Ctl({"init"}), 0); // unplugged
    // The outputs start at sentinel values, so the final check shows that failed wrappers leave
    // them untouched.
    int32_t major = 7, minor = 8, revision = 9;
    float volts = 1.5f;
    EXPECT_FALSE(usb::OpenUSB());
    EXPECT_FALSE(usb::IsUnitConnected());
    EXPECT_FALSE(usb::GetVersion(major, minor, revision));
    EXPECT_EQ(usb::GetSerialNumber(), "");
    EXPECT_EQ(usb::GetUnitLanguageCode(), "");
    EXPECT_FALSE(usb::GetBatteryLevel(volts));
    EXPECT_FALSE(usb::PowerDown());
    EXPECT_FALSE(usb::KillGPS());
    EXPECT_EQ(QString("%1 %2 %3 %4").arg(major).arg(minor).arg(revision).arg(volts), "7 8 9 1.5");
    // Eight wrapper calls, each logging only a failed BulkOpen: no command is sent and no
    // BulkClose follows.
    EXPECT_EQ(unit.Log(), QStringList(8, "BulkOpen -> 1"));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(UsbMessageHandler, FailedCommandStillClosesTheLink)
{
    unit.InitPlugged({"--battery", "3.7"});
    // The next battery command fails once; the log shows it returning 3 and the link still being
    // closed after it.
    ASSERT_EQ(unit.Ctl({"fail", "battery", "1"}), 0);
    float volts = 1.5f;
    EXPECT_FALSE(usb::GetBatteryLevel(volts));
    EXPECT_FLOAT_EQ(volts, 1.5f);
    EXPECT_EQ(unit.Log(), QStringList({"BulkOpen -> 0", "getBatteryLevel -> 3", "BulkClose -> 0"}));
}

TEST_F(UsbMessageHandler, MissingLibraryFileEndsTheProgram)
{
    QTemporaryDir empty;
    // An empty folder leaves the library file missing.
    platform::SetDriverFolder(empty.path());
    int32_t major = 3, minor = 4, build = 5;
    usb::GetDllVersion(major, minor, build);
    // The end handler records status 1 instead of exiting, so GetDllVersion returns here and the
    // outputs can still be checked.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].prompt, kMissingFile);
    EXPECT_EQ(shown[0].title, std::optional<QString>("Lumivane Update"));
    EXPECT_TRUE(shown[0].buttons.isEmpty());
    EXPECT_EQ(endings, QList<int>({1}));
    // 3*100+4*10+5 = 345 shows that no output changed.
    EXPECT_EQ(major * 100 + minor * 10 + build, 345);

    // The poll finds the same: IsUnitConnected ends the program too.
    EXPECT_FALSE(usb::IsUnitConnected());
    // A second call shows the message and ends again, so nothing is remembered from the first
    // failure.
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(endings, QList<int>({1, 1}));
}

TEST_F(UsbMessageHandler, UnloadableLibraryNamesTheFailingWrappersFunction)
{
    QTemporaryDir folder;
    QFile corrupt(folder.filePath("Lumivane.dll"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // 4096 bytes of 0x7F make a file that is present but cannot be loaded as a library.
    corrupt.write(QByteArray(4096, '\x7F'));
    corrupt.close();
    platform::SetDriverFolder(folder.path());

    int32_t a = 0, b = 0, c = 0;
    float volts = 0;
    // The label is the first driver function each wrapper needs. GetVersion, GetBatteryLevel and
    // KillGPS fail while opening the link, so their message names vaneDriverBulkOpen.
    const std::pair<std::function<void()>, QString> cases[] = {
        {[&] { usb::GetDllVersion(a, b, c); }, "vaneDriverGetDLLversion"},
        {[&] { usb::OpenUSB(); }, "vaneDriverBulkOpen"},
        {[&] { usb::CloseUSB(); }, "vaneDriverBulkClose"},
        {[&] { usb::GetVersion(a, b, c); }, "vaneDriverBulkOpen"},
        {[&] { usb::GetBatteryLevel(volts); }, "vaneDriverBulkOpen"},
        {[&] { usb::KillGPS(); }, "vaneDriverBulkOpen"},
    };
    for (const auto& [call, label] : cases) {
        // Clearing before each case lets each case see only its own message and ending.
        shown.clear();
        endings.clear();
        call();
        ASSERT_EQ(shown.size(), 1) << label.toStdString();
        EXPECT_EQ(shown[0].prompt, NotSupported(label));
        EXPECT_EQ(endings, QList<int>({1})) << label.toStdString();
    }
}

TEST_F(UsbMessageHandler, LibraryWithoutVersionCommandEndsTheProgram)
{
    unit.InitPlugged();
    platform::SetDriverFolder(SimUnit::WithoutVersionCmdFolder());
    int32_t major = 7, minor = 8, revision = 9;
    EXPECT_FALSE(usb::GetVersion(major, minor, revision));
    // 789 shows that the outputs are unchanged after the missing command.
    EXPECT_EQ(major * 100 + minor * 10 + revision, 789);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].prompt, NotSupported("vaneDriverGetVersion"));
    EXPECT_EQ(endings, QList<int>({1}));
    // The link is opened and closed even though the version command cannot run, and the command
    // itself is never logged.
    EXPECT_EQ(unit.Log(), QStringList({"BulkOpen -> 0", "BulkClose -> 0"}));
}

TEST_F(UsbMessageHandler, LibraryWithoutGpsCommandGoesOn)
{
    unit.InitPlugged();
    platform::SetDriverFolder(SimUnit::WithoutKillGpsFolder());
    EXPECT_FALSE(usb::KillGPS());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].prompt, NotSupported("vaneDriverKillGPS"));
    // A missing GPS command only shows its message and makes KillGPS return false; the program
    // keeps running.
    EXPECT_TRUE(endings.isEmpty());
    EXPECT_TRUE(usb::IsUnitConnected()) << "the link was closed and opens again";
    EXPECT_FALSE(unit.Status()["link_open"].toBool());
    // The first pair comes from KillGPS and the second from IsUnitConnected; neither leaves the
    // link open.
    EXPECT_EQ(unit.Log(), QStringList({"BulkOpen -> 0", "BulkClose -> 0", "BulkOpen -> 0", "BulkClose -> 0"}));
}

} // namespace
