// Fetching a listed firmware package into the program folder, and flashing a
// package into the unit with the progress panel's second bar.
//
// A package arrives under its "$" name and takes its final name only once it
// is whole and reads as a package (ui/updates/PackageDownload.h), so a failed download
// never leaves a file that a later run would take for the downloaded package.

#include "ui/window/frmLumivane.h"

#include "ui/updates/FirmwareUpdateRules.h"
#include "ui/updates/ListFetch.h"
#include "ui/updates/PackageDownload.h"

#include "app/Messages.h"
#include "app/ProgramState.h"
#include "controls/QXProgress.h"
#include "controls/UnicodeLabel.h"
#include "device/Flasher.h"
#include "device/UsbMessageHandler.h"
#include "net/HTTPClass.h"
#include "platform/core/MessageLoop.h"

namespace ui {
namespace {

constexpr int kNotConnectedPauseMs = 1000;

} // namespace

bool frmLumivane::DownloadFirmware(const ListSite& site, const FirmwareListEntry& entry, const QString& fileName)
{
    SetMousePointer(platform::MousePointer::Hourglass);
    DownloadTotal = 0;
    SayAndWait(QStringLiteral("Downloading new firmware ..."));
    if (modLumivane.Unit.Connected) {
        SayAndWait(kPowerSavingPhrase);
        usbMessageHandler::PowerDown();
    }
    platform::Sleep(kSpeechGapMs);
    platform::DoEvents();

    const bool stored = WithHTTP([&](HTTPClass& http) {
        if (!updates::OpenListServer(http, site))
            return false;
        DownloadTotal = entry.Size;
        return updates::DownloadPackage(http, {site.Path + u'/' + fileName, location_.Folder + u'/' + entry.LocalName,
                                               location_.Folder + u'/' + fileName, entry.Date});
    });
    if (stored) {
        updates::RecordDownloadedPackage(modLumivane.Settings, entry);
        SaveSettingsFile();
    }

    // A failed download leaves the bar empty rather than full.
    HTTP_Progress(stored ? DownloadTotal : 0);
    SetMousePointer(platform::MousePointer::Default);
    return stored;
}

bool frmLumivane::BurnNewFirmware(const QString& Filename, bool skipDatabase)
{
    const auto stopPolling = [this] {
        tmrBattery->SetInterval(0);
        tmrBattery->SetEnabled(false);
    };

    SetMousePointer(platform::MousePointer::Hourglass);
    DownloadTotal = 0;
    Progress[kInstallRow]->SetValue(0);
    stopPolling();
    platform::Sleep(kSpeechGapMs);
    WaitSpeechDone();
    platform::Sleep(kSpeechGapMs);
    Say(QStringLiteral("Installing new firmware ..."));
    const UnitStatus& unit = modLumivane.Unit;
    const bool flashed =
        usbMessageHandler::FlashFirmware(Filename, {unit.UnitLanguageIndex, unit.FwVersion.Major}, skipDatabase,
                                         *Progress[kInstallRow], [this] { RefreshBatteryVoltage(); });
    SetMousePointer(platform::MousePointer::Default);
    if (!flashed)
        return false;

    platform::DoEvents();
    lblProgress[kNoteRow]->SetCaption(GetMessage(Msg::FirmwareInstalledCaption));
    lblProgress[kNoteRow]->setVisible(true);
    // The unit restarts with its new firmware; the next poll that finds it
    // reads the new version.
    stopPolling();
    modLumivane.Unit.Connected = false;
    ShowNotConnected();
    platform::Sleep(kNotConnectedPauseMs);
    WaitSpeechDone();
    return true;
}

} // namespace ui
