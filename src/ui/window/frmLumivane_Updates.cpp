// The check-for-updates run behind button 7. The program list comes first: a
// newer program file is offered as a self-update. Otherwise the unit's
// firmware is brought up to date, from the firmware list when online, from
// the last downloaded package when offline, or from a local package in admin
// mode, and the run ends by flashing once the user confirms.
//
// Every end of the run speaks its phrase, shows its message and collapses
// the window; the program goes on and the update can simply be retried.

#include "ui/window/frmLumivane.h"

#include "ui/window/FirmwareUpdateRules.h"

#include "app/FileUtils.h"
#include "app/Messages.h"
#include "app/ProgramState.h"
#include "app/UserInterface.h"
#include "controls/QXProgress.h"
#include "controls/UnicodeLabel.h"
#include "device/UsbMessageHandler.h"
#include "lcd/LCDclass.h"
#include "net/HTTPClass.h"
#include "platform/core/EndProgram.h"
#include "platform/core/MessageLoop.h"
#include "platform/desktop/OpenDialog.h"
#include "ui/dialogs/frmLumivaneDialog.h"
#include "ui/updates/VersionCompare.h"

#include <optional>

namespace ui {
namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const QString kHelpWindowTitle = QStringLiteral("Lumivane Upgrade Help");
const QString kDatabaseQuestion = QStringLiteral("Do you wish to include the database?");
const QString kLaterPhrase = QStringLiteral("No problem ... you can always download it at a later time");
const QString kAlreadyDownloadedPhrase = QStringLiteral("Latest firmware already downloaded");
constexpr int kSpeechGapMs = 200;
constexpr int kPowerDownSettleSteps = 5;
constexpr int kPowerDownSettleStepMs = 100;
constexpr int32_t kPollIntervalMs = 1000;
// Where the confirmation opens, in twips from the window's corner.
constexpr double kDialogOffsetLeft = 675;
constexpr double kDialogOffsetTop = 3100;

// Powers the unit down and lets the window and the unit settle.
void PowerDownAndSettle()
{
    usbMessageHandler::PowerDown();
    for (int step = 0; step < kPowerDownSettleSteps; ++step) {
        platform::DoEvents();
        platform::Sleep(kPowerDownSettleStepMs);
    }
}

} // namespace

void frmLumivane::CheckForUpdates()
{
    ModLumivane& s = modLumivane;
    const QString folder = location_.Folder;

    const auto sayAndWait = [this](const QString& phrase) {
        Say(phrase);
        platform::Sleep(kSpeechGapMs);
        WaitSpeechDone();
    };
    const auto showMessage = [](const QString& prompt, const QStringList& buttons = {}) {
        return CustomMessage().ShowMsg(prompt, AppTitle(), buttons);
    };
    // Ends the run after a failure.
    const auto fail = [&](const QString& phrase, const QString& prompt) {
        Say(phrase);
        showMessage(prompt);
        CollapseWindow();
    };
    const auto openPanel = [&] {
        HideProgressPanel();
        ExpandWindow();
        lblCaption->SetCaption(GetMessage(14));
        lblCaption->setVisible(true);
        s.DownloadTotal = 0;
        HTTP_Progress(0);
    };
    const auto restartPolling = [this] {
        tmrBattery->SetInterval(kPollIntervalMs);
        tmrBattery->SetEnabled(true);
    };
    // True when the run ended because the battery is too low to flash.
    const auto batteryTooLow = [&] {
        if (!BatteryTooLowToFlash(s.BatteryVolts))
            return false;
        fail(QStringLiteral("Sorry, battery level is too low to risk flash-ing the firmware"), GetMessage(38));
        return true;
    };
    const auto flashSucceeded = [&] {
        restartPolling();
        PowerDownAndSettle();
        WaitSpeechDone();
        Say(QStringLiteral("Firmware Installed Successfully  ... Press Ok to continue."));
        showMessage(GetMessage(39) + kLineEnd + kLineEnd + GetMessage(40), {GetMessage(6)});
        CollapseWindow();
    };
    // A failed flash of a downloaded package is shown in the plain box, one of
    // a local package in the program's message box.
    const auto flashFailed = [&](bool plainBox) {
        Say(QStringLiteral("Error updating firmware"));
        if (plainBox)
            ShowPlainMessage(GetMessage(41), PlainMessageIcon::Critical, AppTitle());
        else
            showMessage(GetMessage(41));
        restartPolling();
        CollapseWindow();
    };

    // The program's own update; the program ends when it was installed.
    const auto updateProgram = [&] {
        if (!AskProgramUpdate()) {
            CollapseWindow();
            Say(kLaterPhrase);
            return;
        }
        ShowProgramUpdatePanel();
        if (usbMessageHandler::IsUnitConnected()) {
            sayAndWait(QStringLiteral("Turning unit off to cun-serve power."));
            PowerDownAndSettle();
        }
        if (WindowExists(kHelpWindowTitle) && !CloseWindowByTitle(kHelpWindowTitle)) {
            showMessage(GetMessage(33) + kLineEnd + kLineEnd + GetMessage(34));
            CollapseWindow();
            return;
        }
        if (!DownloadAndInstallProgram()) {
            fail(QStringLiteral("Error updating program"), GetMessage(35));
            return;
        }
        // The update script replaces the program once it has ended.
        CollapseWindow();
        s.Busy = true;
        SaveSettingsFile();
        for (platform::Timer* timer : {tmrBattery, tmrMisc}) {
            timer->SetInterval(0);
            timer->SetEnabled(false);
        }
        LCD.reset();
        HTTP.reset();
        if (s.SpeechAvailable) {
            Speech.reset();
            s.SpeechAvailable = false;
        }
        platform::EndProgram(0);
    };

    // The newest listed package: the file to flash, or nothing when the run ended.
    const auto listedPackage = [&]() -> std::optional<QString> {
        FetchFirmwareList();
        const int32_t index = FindNewestFirmware();
        if (index == 0) {
            fail(QStringLiteral("There are no new updates available"), GetMessage(44));
            return std::nullopt;
        }
        const FirmwareListEntry entry = s.FirmwareList[index - 1];
        const QString fileName = PackageFileName(entry);
        ShowFirmwareUpdatePanel();
        lblCaption->SetCaption(fileName);
        if (!FileExists(folder + u'/' + fileName)) {
            if (!AskFirmwareDownload(index)) {
                Say(kLaterPhrase);
                CollapseWindow();
                return std::nullopt;
            }
            if (!DownloadFirmware(index)) {
                fail(QStringLiteral("Error Downloading firmware"), GetMessage(45));
                return std::nullopt;
            }
            return fileName;
        }
        s.FirmwareFileName = fileName;
        s.FileMajor = entry.Major;
        s.FileMinor = entry.Minor;
        s.FileBuild = entry.Build;
        SaveSettingsFile();
        Progress[0]->SetValue(100);
        sayAndWait(kAlreadyDownloadedPhrase);
        return s.FirmwareFileName;
    };

    // The package recorded in the settings, offline.
    const auto recordedPackage = [&](const QString& offlineNote) -> std::optional<QString> {
        if (!s.FirmwareFileName.isEmpty() && !FileExists(folder + u'/' + s.FirmwareFileName)) {
            s.FirmwareFileName.clear();
            s.FileMajor = s.FileMinor = s.FileBuild = 0;
            SaveSettingsFile();
        }
        if (s.FirmwareFileName.isEmpty()) {
            fail(QStringLiteral("Please connect to the Internet and try again."), GetMessage(48) + offlineNote);
            return std::nullopt;
        }
        if (s.FileMajor != s.FwMajor) {
            ShowPlainMessage(QStringLiteral("Firmware File Version Does Not Match Lumivane Version!"),
                             PlainMessageIcon::Critical, AppTitle());
            CollapseWindow();
            return std::nullopt;
        }
        if (updates::CompareVersion(s.FileMajor, s.FileMinor, s.FileBuild, s.FwMajor, s.FwMinor, s.FwBuild) <= 0) {
            fail(QStringLiteral("The last firmware downloaded matches your unit, "
                                "but there may be a newer version on the internet."),
                 GetMessage(46) + kLineEnd + GetMessage(47) + offlineNote);
            return std::nullopt;
        }
        ShowFirmwareUpdatePanel();
        lblCaption->SetCaption(s.FirmwareFileName);
        Progress[0]->SetValue(100);
        sayAndWait(kAlreadyDownloadedPhrase);
        return s.FirmwareFileName;
    };

    // Admin mode: a package file the user picks, with or without the database.
    const auto flashLocalPackage = [&] {
        if (!usbMessageHandler::IsUnitConnected()) {
            fail(QStringLiteral("Sorry, the unit must be connected before flash-ing the firmware. "
                                "Please turn on the unit and try again."),
                 GetMessage(36) + kLineEnd + kLineEnd + GetMessage(37));
            return;
        }
        if (batteryTooLow())
            return;
        const QString path = ShowOpenDialog(this, folder + u'/', QStringLiteral("FYX"),
                                            QStringLiteral("Select a Firmware FYX file"),
                                            QStringLiteral("Lumivane Firmware (*.fyx)") + QChar(0)
                                                + QStringLiteral("*.fyx") + QChar(0) + QChar(0));
        if (path.isEmpty()) {
            CollapseWindow();
            return;
        }
        Say(kDatabaseQuestion);
        const int32_t answer = showMessage(path + kLineEnd + kLineEnd + kDatabaseQuestion,
                                           {QStringLiteral("Yes"), QStringLiteral("No")});
        s.SkipDatabase = answer != 1;
        ShowFirmwareUpdatePanel();
        lblCaption->SetCaption(path.mid(path.lastIndexOf(u'/') + 1));
        s.DownloadTotal = 100;
        HTTP_Progress(100);
        if (batteryTooLow())
            return;
        if (BurnNewFirmware(path))
            flashSucceeded();
        else
            flashFailed(false);
    };

    // Confirms with the user, then flashes `fileName` from the program folder.
    const auto confirmAndFlash = [&](const QString& fileName) {
        const bool connected = usbMessageHandler::IsUnitConnected();
        Say(connected ? QStringLiteral("If you would like to flash this version now, then press Ok. "
                                       "Otherwise, press Cancel to flash at a later time.")
                      : QStringLiteral("If you would like to flash this version now, please turn on your unit, "
                                       "then press Ok. Otherwise, press Cancel to flash at a later time."));
        auto dialog = std::make_unique<frmLumivaneDialog>([this] { RefreshBatteryVoltage(); });
        dialog->Move(Left() + kDialogOffsetLeft, Top() + kDialogOffsetTop);
        dialog->SetCaption(AppTitle());
        dialog->lblDialog().SetCaption(FlashConfirmationPrompt(connected));
        dialog->ShowModal(this);
        const bool cancelled = dialog->Cancel();
        dialog->Unload();
        dialog.reset();
        if (cancelled) {
            Say(QStringLiteral("No problem ... you can always flash this version at a later time"));
            CollapseWindow();
            return;
        }
        if (batteryTooLow())
            return;
        if (BurnNewFirmware(folder + u'/' + fileName))
            flashSucceeded();
        else
            flashFailed(true);
    };

    // Start: the panel opens and the Internet is looked for.
    openPanel();
    sayAndWait(QStringLiteral("Checking for Updates"));
    SetMousePointer(platform::MousePointer::Hourglass);
    int16_t connectionFlags = 0;
    s.InternetAvailable = IsInternetConnected(connectionFlags);
    QString offlineNote;
    if (!s.InternetAvailable) {
        SetMousePointer(platform::MousePointer::Default);
    } else {
        const int32_t listStatus = FetchProgramList();
        WaitSpeechDone();
        SetMousePointer(platform::MousePointer::Default);
        if (listStatus == -1 || listStatus == -2) {
            s.InternetAvailable = false;
            offlineNote = OfflineNote(listStatus);
        } else if (listStatus == 0) {
            s.InternetAvailable = true;
        }
        if (s.InternetAvailable && IsNewProgramAvailable()) {
            updateProgram();
            return;
        }
    }

    // Firmware.
    openPanel();
    if (s.AdminMode) {
        flashLocalPackage();
        return;
    }
    if (!usbMessageHandler::IsUnitConnected() && s.FwMajor == 0 && s.FwMinor == 0 && s.FwBuild == 0) {
        fail(QStringLiteral("The unit must be connected at least once before checking for up dates. "
                            "Please turn on the unit, and try again."),
             GetMessage(42) + kLineEnd + GetMessage(43));
        return;
    }
    const std::optional<QString> fileName = s.InternetAvailable ? listedPackage() : recordedPackage(offlineNote);
    if (fileName)
        confirmAndFlash(*fileName);
}

int32_t frmLumivane::FindNewestFirmware()
{
    const ModLumivane& s = modLumivane;
    return NewestFirmwareIndex(s.FirmwareList, s.FwMajor, s.FwMinor, s.FwBuild);
}

bool frmLumivane::AskFirmwareDownload(int32_t Index)
{
    const QString prompt = FirmwareDownloadQuestion(modLumivane.FirmwareList.value(Index - 1));
    Say(QStringLiteral("A newer version of firmware is available ... do you wish to download?"));
    return CustomMessage().ShowMsg(prompt, AppTitle(), {GetMessage(1), GetMessage(2)}) == 1;
}

} // namespace ui
