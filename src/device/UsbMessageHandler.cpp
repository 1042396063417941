#include "device/UsbMessageHandler.h"

#include "app/Messages.h"
#include "app/UserInterface.h"
#include "device/UnitIdentityPage.h"
#include "platform/core/EndProgram.h"
#include "platform/driver/DriverLibrary.h"

#include <optional>

namespace usbMessageHandler {
namespace {

namespace driver = platform::driver;

constexpr int kFailureStatus = 1;

// Runs driver calls; an unavailable library or function is reported under
// `label`. False when it was.
template <typename Calls>
bool Guard(const char* label, OnDriverFailure then, Calls calls)
{
    try {
        calls();
        return true;
    } catch (const platform::DriverUnavailable& error) {
        ReportDriverFailure(error, QString::fromLatin1(label), then);
        return false;
    }
}

// Open, one command, close. A failed open sends nothing and closes nothing.
// The link is closed before an unavailable command is reported, so the unit
// is not left open behind the message (or, for KillGPS, for good).
template <typename Command>
void Bracket(const char* label, OnDriverFailure then, Command command)
{
    if (!OpenUSB())
        return;
    std::optional<platform::DriverUnavailable> error;
    try {
        command();
    } catch (const platform::DriverUnavailable& unavailable) {
        error = unavailable;
    }
    CloseUSB();
    if (error)
        ReportDriverFailure(*error, QString::fromLatin1(label), then);
}

// The identity page, or nothing when the link did not open. A failed read
// leaves the page zero, which lacks the marker.
std::optional<UnitIdentityPage> ReadIdentityPage()
{
    std::optional<UnitIdentityPage> identity;
    Bracket("vaneDriverGetFlashCmd", OnDriverFailure::EndProgram, [&] {
        QByteArray page(UnitIdentityPage::Size, '\0');
        driver::getFlashCmd(UnitIdentityPage::Page, 1, reinterpret_cast<unsigned char*>(page.data()));
        identity = UnitIdentityPage::Decode(page);
    });
    return identity;
}

} // namespace

void ReportDriverFailure(const platform::DriverUnavailable& error, const QString& label, OnDriverFailure then)
{
    const QString prompt = error.Fault() == platform::DriverFault::FileMissing
                               ? GetMessage(Msg::DriverLibraryMissing)
                               : GetMessage(Msg::DriverFunctionNotSupported, label) + kLineEnd + kLineEnd
                                     + GetMessage(Msg::UpgradeApplication);
    CustomMessage().ShowMsg(prompt, AppTitle(), {});
    if (then == OnDriverFailure::EndProgram)
        platform::EndProgram(kFailureStatus);
}

void GetDllVersion(int32_t& major, int32_t& minor, int32_t& build)
{
    // Fixed text: the label keeps "DLLversion" as the message has always named it.
    Guard("vaneDriverGetDLLversion", OnDriverFailure::EndProgram, [&] { driver::getDllVersion(major, minor, build); });
}

bool OpenUSB()
{
    bool open = false;
    Guard("vaneDriverBulkOpen", OnDriverFailure::EndProgram, [&] { open = driver::BulkOpen() == 0; });
    return open;
}

bool CloseUSB()
{
    Guard("vaneDriverBulkClose", OnDriverFailure::EndProgram, [] { driver::BulkClose(); });
    return true;
}

bool IsUnitConnected()
{
    if (!OpenUSB())
        return false;
    CloseUSB();
    return true;
}

QString GetSerialNumber()
{
    const std::optional<UnitIdentityPage> identity = ReadIdentityPage();
    return identity && identity->IsValid() ? QString::number(identity->SerialNumber) : QString();
}

QString GetUnitLanguageCode()
{
    const std::optional<UnitIdentityPage> identity = ReadIdentityPage();
    if (!identity || !identity->IsValid())
        return QString();
    return HexByte(identity->LanguageWord >> 8) + HexByte(identity->LanguageWord & 0xFF);
}

bool GetVersion(int32_t& major, int32_t& minor, int32_t& revision)
{
    bool done = false;
    Bracket("vaneDriverGetVersion", OnDriverFailure::EndProgram, [&] {
        int16_t unitMajor = 0, unitMinor = 0, unitRevision = 0;
        if (driver::versionCmd(unitMajor, unitMinor, unitRevision) != 0)
            return;
        major = unitMajor;
        minor = unitMinor;
        revision = unitRevision;
        done = true;
    });
    return done;
}

bool GetBatteryLevel(float& volts)
{
    bool done = false;
    Bracket("vaneDriverGetBatteryLevel", OnDriverFailure::EndProgram, [&] {
        float reading = 0;
        if (driver::getBatteryLevel(reading) != 0)
            return;
        volts = reading;
        done = true;
    });
    return done;
}

bool PowerDown()
{
    bool done = false;
    Bracket("vaneDriverPowerDown", OnDriverFailure::EndProgram, [&] { done = driver::powerdownCmd() == 0; });
    return done;
}

bool KillGPS()
{
    bool done = false;
    Bracket("vaneDriverKillGPS", OnDriverFailure::GoOn, [&] { done = driver::killGPS() == 0; });
    return done;
}

QString HexByte(int32_t value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QChar(u'0')).toUpper();
}

} // namespace usbMessageHandler
