// The check-for-updates run behind button 7. The program list comes first: a
// newer program file is offered as a self-update. Otherwise the unit's
// firmware is brought up to date, from the firmware list when online, from
// the last downloaded package when offline, or from a local package in admin
// mode, and the run ends by flashing once the user confirms.
//
// Every end of the run speaks its phrase, shows its message and collapses
// the window; the program goes on and the update can simply be retried.

#include "ui/window/frmLumivane.h"

#include "ui/updates/FirmwareUpdateRules.h"

#include "app/FileUtils.h"
#include "app/Messages.h"
#include "app/ProgramState.h"
#include "app/UserInterface.h"
#include "app/Version.h"
#include "controls/QXProgress.h"
#include "controls/UnicodeLabel.h"
#include "device/UsbMessageHandler.h"
#include "lcd/LCDclass.h"
#include "net/HTTPClass.h"
#include "platform/core/FileSystem.h"
#include "platform/core/MessageLoop.h"
#include "platform/desktop/OpenDialog.h"
#include "platform/desktop/WindowFinder.h"
#include "ui/dialogs/frmLumivaneDialog.h"
#include "ui/updates/ListFetch.h"
#include "ui/updates/UpdateLists.h"

#include <optional>

namespace ui {
namespace {

// If a window with this title is open, it must close before a self-update may start.
const QString kHelpWindowTitle = QStringLiteral("Lumivane Upgrade Help");
const QString kDatabaseQuestion = QStringLiteral("Do you wish to include the database?");
const QString kLaterPhrase = QStringLiteral("No problem ... you can always download it at a later time");
const QString kAlreadyDownloadedPhrase = QStringLiteral("Latest firmware already downloaded");
constexpr int kPowerDownSettleSteps = 5;
constexpr int kPowerDownSettleStepMs = 100;
// Where the confirmation opens, in twips from the window's corner.
constexpr double kDialogOffsetLeft = 675;
constexpr double kDialogOffsetTop = 3100;

// Powers the unit down and lets the window and the unit settle.
void PowerDownAndSettle()
{
    usbMessageHandler::PowerDown();
    // Five steps of 100 ms, about half a second, with events pumped between them so the window
    // keeps repainting.
    for (int step = 0; step < kPowerDownSettleSteps; ++step) {
        platform::DoEvents();
        platform::Sleep(kPowerDownSettleStepMs);
    }
}

// Returns whatever ShowMsg reports for the pressed button. The default leaves the button list
// empty.
int32_t ShowUpdateMessage(const QString& prompt, const QStringList& buttons = {})
{
    return CustomMessage().ShowMsg(prompt, AppTitle(), buttons);
}

} // namespace

// The self-update takes precedence only when the program list was fetched and marks a newer file.
// Otherwise the panel is opened again, resetting the caption and download bar that the list fetch
// may have moved, before the firmware path runs.
void frmLumivane::CheckForUpdates()
{
    OpenUpdatePanel();
    SayAndWait(QStringLiteral("Checking for Updates"));
    const InternetCheck internet = CheckInternetAndProgramList();
    if (internet.Available && IsNewProgramAvailable()) {
        OfferAndInstallProgramUpdate();
        return;
    }
    OpenUpdatePanel();
    UpdateFirmware(internet);
}

// Hides every row and shows the caption alone. Setting DownloadTotal to 0 and reporting 0 bytes
// empties the download bar.
void frmLumivane::OpenUpdatePanel()
{
    HideProgressPanel();
    ExpandWindow();
    lblCaption->SetCaption(GetMessage(Msg::CheckingForUpdates));
    lblCaption->setVisible(true);
    DownloadTotal = 0;
    HTTP_Progress(0);
}

// With no connection at all, this returns the default check with an empty note. A connection whose
// list fetch ends in any status other than ReplyTaken counts as offline too, with a note derived
// from that status.
frmLumivane::InternetCheck frmLumivane::CheckInternetAndProgramList()
{
    SetMousePointer(platform::MousePointer::Hourglass);
    int16_t connectionFlags = 0;
    if (!IsInternetConnected(connectionFlags)) {
        SetMousePointer(platform::MousePointer::Default);
        return {};
    }
    DownloadTotal = 0;
    const HttpStatus listStatus = WithHTTP([](HTTPClass& http) {
        return updates::FetchList(http, modLumivane.ProgramList, updates::ProgramListLocation(),
                                  updates::ParseProgramList);
    });
    WaitSpeechDone();
    SetMousePointer(platform::MousePointer::Default);
    if (listStatus != HttpStatus::ReplyTaken)
        return {false, updates::OfflineNote(listStatus)};
    return {true, QString()};
}

// Declining only collapses the window. A connected unit is powered down first, and the run stops
// before any download if the help window is open and cannot be closed.
void frmLumivane::OfferAndInstallProgramUpdate()
{
    if (!AskProgramUpdate()) {
        CollapseWindow();
        Say(kLaterPhrase);
        return;
    }
    ShowProgramUpdatePanel();
    if (usbMessageHandler::IsUnitConnected()) {
        SayAndWait(kPowerSavingPhrase);
        PowerDownAndSettle();
    }
    if (platform::WindowExists(kHelpWindowTitle) && !CloseWindowByTitle(kHelpWindowTitle)) {
        ShowUpdateMessage(GetMessage(Msg::CouldNotCloseHelp) + kLineEnd + kLineEnd
                          + GetMessage(Msg::CloseHelpManually));
        CollapseWindow();
        return;
    }
    if (!DownloadAndInstallProgram()) {
        EndUpdateRunWithFailure(QStringLiteral("Error updating program"), GetMessage(Msg::ErrorUpdatingProgram));
        return;
    }
    // The update script replaces the program once it has ended.
    CollapseWindow();
    // Busy makes the poll timer and the mouse handlers return at once while the program saves its
    // settings and ends.
    Busy = true;
    SaveSettingsFile();
    ReleaseAndEnd();
}

// Admin mode goes straight to a local package, whatever the internet check found. Otherwise, a
// unit that does not answer and a firmware version still equal to Version{} end the run;
// ShowConnected is where the version is read from the unit.
void frmLumivane::UpdateFirmware(const InternetCheck& internet)
{
    const UnitStatus& unit = modLumivane.Unit;
    if (modLumivane.Settings.AdminMode) {
        FlashLocalPackage();
        return;
    }
    if (!usbMessageHandler::IsUnitConnected() && unit.FwVersion == Version{}) {
        // Fixed text: the phrase is spelled for the voice; keep "up dates".
        EndUpdateRunWithFailure(QStringLiteral("The unit must be connected at least once before checking for up dates. "
                                               "Please turn on the unit, and try again."),
                                GetMessage(Msg::UnitNeverConnected) + kLineEnd + GetMessage(Msg::TurnOnUnitToCheck));
        return;
    }
    // Online, the newest listed package is used; offline, the last downloaded one is used, with
    // the note explaining why. A nullopt means the run has already ended with its own message.
    const std::optional<QString> fileName =
        internet.Available ? NewestListedPackage() : LastDownloadedPackage(internet.OfflineNote);
    if (fileName)
        ConfirmAndFlash(*fileName);
}

// The fetch status is not checked here: a list with no newer entry ends the run as having no
// updates. When the package file is already in the folder, the download is skipped, the package is
// recorded in the settings and the bar is shown full.
std::optional<QString> frmLumivane::NewestListedPackage()
{
    DownloadTotal = 0;
    UpdateList<FirmwareListEntry>& list = modLumivane.FirmwareList;
    WithHTTP([&list](HTTPClass& http) {
        return updates::FetchList(http, list, updates::FirmwareListLocation(), updates::ParseFirmwareList);
    });
    const FirmwareListEntry* newest = FindNewestFirmware(list.Entries);
    if (!newest) {
        EndUpdateRunWithFailure(QStringLiteral("There are no new updates available"), GetMessage(Msg::NoNewUpdates));
        return std::nullopt;
    }
    const FirmwareListEntry& entry = *newest;
    const QString fileName = updates::PackageFileName(entry);
    ShowFirmwareUpdatePanel();
    lblCaption->SetCaption(fileName);
    if (!platform::FileExists(location_.Folder + u'/' + fileName)) {
        if (!AskFirmwareDownload(entry)) {
            Say(kLaterPhrase);
            CollapseWindow();
            return std::nullopt;
        }
        if (!DownloadFirmware(list.Site, entry, fileName)) {
            EndUpdateRunWithFailure(QStringLiteral("Error Downloading firmware"),
                                    GetMessage(Msg::ErrorDownloadingFirmware));
            return std::nullopt;
        }
        return fileName;
    }
    updates::RecordDownloadedPackage(modLumivane.Settings, entry);
    SaveSettingsFile();
    Progress[kDownloadRow]->SetValue(100);
    SayAndWait(kAlreadyDownloadedPhrase);
    return fileName;
}

// A recorded package whose file is gone is forgotten and the settings saved, so the next check
// starts clean. The package is offered only if its major version matches the unit and the whole
// version is newer.
std::optional<QString> frmLumivane::LastDownloadedPackage(const QString& offlineNote)
{
    ProgramSettings& s = modLumivane.Settings;
    const UnitStatus& unit = modLumivane.Unit;
    if (!s.FirmwareFileName.isEmpty() && !platform::FileExists(location_.Folder + u'/' + s.FirmwareFileName)) {
        s.FirmwareFileName.clear();
        s.FileVersion = {};
        SaveSettingsFile();
    }
    if (s.FirmwareFileName.isEmpty()) {
        EndUpdateRunWithFailure(QStringLiteral("Please connect to the Internet and try again."),
                                GetMessage(Msg::ConnectToInternet) + offlineNote);
        return std::nullopt;
    }
    if (s.FileVersion.Major != unit.FwVersion.Major) {
        ShowPlainMessage(QStringLiteral("Firmware File Version Does Not Match Lumivane Version!"),
                         PlainMessageIcon::Critical, AppTitle());
        CollapseWindow();
        return std::nullopt;
    }
    // File 2.3.0 against unit 2.3.0 compares as 0 and ends the run; file 2.4.0 against 2.3.0 goes
    // on. File 3.0.0 against 2.9.0 was already stopped by the major check.
    if (CompareVersion(s.FileVersion, unit.FwVersion) <= 0) {
        EndUpdateRunWithFailure(QStringLiteral("The last firmware downloaded matches your unit, "
                                               "but there may be a newer version on the internet."),
                                GetMessage(Msg::LastDownloadMatchesUnit) + kLineEnd
                                    + GetMessage(Msg::NewerVersionMayBeOnline) + offlineNote);
        return std::nullopt;
    }
    ShowFirmwareUpdatePanel();
    lblCaption->SetCaption(s.FirmwareFileName);
    Progress[kDownloadRow]->SetValue(100);
    SayAndWait(kAlreadyDownloadedPhrase);
    return s.FirmwareFileName;
}

void frmLumivane::FlashLocalPackage()
{
    if (!usbMessageHandler::IsUnitConnected()) {
        // Fixed text: the phrase is spelled for the voice; keep "flash-ing".
        EndUpdateRunWithFailure(QStringLiteral("Sorry, the unit must be connected before flash-ing the firmware. "
                                               "Please turn on the unit and try again."),
                                GetMessage(Msg::UnitMustBeConnectedToFlash) + kLineEnd + kLineEnd
                                    + GetMessage(Msg::TurnOnUnitToFlash));
        return;
    }
    // The battery is checked before the file dialog and again just before flashing, since the
    // voltage this check reads may have been refreshed while the dialogs were open.
    if (EndUpdateRunIfBatteryTooLow())
        return;
    // The filter is built as a description and a pattern separated by NUL characters and closed by
    // two NULs.
    const QString path = ShowOpenDialog(
        this, location_.Folder + u'/', QStringLiteral("FYX"), QStringLiteral("Select a Firmware FYX file"),
        QStringLiteral("Lumivane Firmware (*.fyx)") + QChar(0) + QStringLiteral("*.fyx") + QChar(0) + QChar(0));
    if (path.isEmpty()) {
        CollapseWindow();
        return;
    }
    Say(kDatabaseQuestion);
    // Fixed text: this one question and its buttons are English in every
    // language, so the buttons are not the catalogue's Yes and No.
    const int32_t answer = ShowUpdateMessage(path + kLineEnd + kLineEnd + kDatabaseQuestion,
                                             {QStringLiteral("Yes"), QStringLiteral("No")});
    // Any answer other than the Yes button, including closing the box, flashes without the
    // database.
    const bool skipDatabase = answer != kYesButton;
    ShowFirmwareUpdatePanel();
    // Shows only the file name after the last '/'. With no '/', lastIndexOf gives -1 and mid(0)
    // keeps the whole path.
    lblCaption->SetCaption(path.mid(path.lastIndexOf(u'/') + 1));
    // A total of 100 with 100 bytes shows the download bar full, since a local file needs no
    // download.
    DownloadTotal = 100;
    HTTP_Progress(100);
    if (EndUpdateRunIfBatteryTooLow())
        return;
    if (BurnNewFirmware(path, skipDatabase))
        ReportFlashSucceeded();
    else
        ReportFlashFailed(false);
}

void frmLumivane::ConfirmAndFlash(const QString& fileName)
{
    const bool connected = usbMessageHandler::IsUnitConnected();
    Say(connected ? QStringLiteral("If you would like to flash this version now, then press Ok. "
                                   "Otherwise, press Cancel to flash at a later time.")
                  : QStringLiteral("If you would like to flash this version now, please turn on your unit, "
                                   "then press Ok. Otherwise, press Cancel to flash at a later time."));
    // The dialog's callback refreshes the connection and battery reading while the modal dialog is
    // open. Cancel is read before the dialog is unloaded and destroyed, and this happens before
    // flashing starts.
    auto dialog = std::make_unique<frmLumivaneDialog>([this] { RefreshBatteryVoltage(); });
    dialog->Move(Left() + kDialogOffsetLeft, Top() + kDialogOffsetTop);
    dialog->SetCaption(AppTitle());
    dialog->lblDialog().SetCaption(updates::FlashConfirmationPrompt(connected));
    dialog->ShowModal(this);
    const bool cancelled = dialog->Cancel();
    dialog->Unload();
    dialog.reset();
    if (cancelled) {
        Say(QStringLiteral("No problem ... you can always flash this version at a later time"));
        CollapseWindow();
        return;
    }
    if (EndUpdateRunIfBatteryTooLow())
        return;
    // A listed or downloaded package is flashed whole; only admin mode asks.
    if (BurnNewFirmware(location_.Folder + u'/' + fileName, /*skipDatabase=*/false))
        ReportFlashSucceeded();
    else
        ReportFlashFailed(true);
}

// Say is asynchronous, so the phrase plays while the message box waits. The window collapses only
// after the box closes.
void frmLumivane::EndUpdateRunWithFailure(const QString& phrase, const QString& prompt)
{
    Say(phrase);
    ShowUpdateMessage(prompt);
    CollapseWindow();
}

// Returns true when the run has been ended; every caller returns at once.
bool frmLumivane::EndUpdateRunIfBatteryTooLow()
{
    if (!updates::BatteryTooLowToFlash(modLumivane.Unit.BatteryVolts))
        return false;
    // Fixed text: the phrase is spelled for the voice; keep "flash-ing".
    EndUpdateRunWithFailure(QStringLiteral("Sorry, battery level is too low to risk flash-ing the firmware"),
                            GetMessage(Msg::BatteryTooLowToFlash));
    return true;
}

void frmLumivane::ReportFlashSucceeded()
{
    // Polling is resumed before the unit is powered down. The wait for speech is needed because
    // Say purges any phrase still playing.
    ResumePolling();
    PowerDownAndSettle();
    WaitSpeechDone();
    // Fixed text: keep the two blanks before "...".
    Say(QStringLiteral("Firmware Installed Successfully  ... Press Ok to continue."));
    ShowUpdateMessage(GetMessage(Msg::FirmwareInstalledSuccessfully) + kLineEnd + kLineEnd
                          + GetMessage(Msg::PressOkToContinue),
                      {GetMessage(Msg::Ok)});
    CollapseWindow();
}

// plainBox is true on the confirmed listed-or-downloaded path and false on the admin local-file
// path.
void frmLumivane::ReportFlashFailed(bool plainBox)
{
    Say(QStringLiteral("Error updating firmware"));
    if (plainBox)
        ShowPlainMessage(GetMessage(Msg::ErrorUpdatingFirmware), PlainMessageIcon::Critical, AppTitle());
    else
        ShowUpdateMessage(GetMessage(Msg::ErrorUpdatingFirmware));
    ResumePolling();
    CollapseWindow();
}

const FirmwareListEntry* frmLumivane::FindNewestFirmware(const QList<FirmwareListEntry>& entries)
{
    const UnitStatus& unit = modLumivane.Unit;
    // The index is 1-based, with 0 for none: an index of 3 gives entries[2]. The pointer points
    // into the caller's list and stays valid only while that list is unchanged.
    const int32_t index = updates::NewestFirmwareIndex(entries, unit.FwVersion);
    return index == 0 ? nullptr : &entries[index - 1];
}

bool frmLumivane::AskFirmwareDownload(const FirmwareListEntry& entry)
{
    const QString prompt = updates::FirmwareDownloadQuestion(entry);
    Say(QStringLiteral("A newer version of firmware is available ... do you wish to download?"));
    return AskYesNo(prompt);
}

bool frmLumivane::AskYesNo(const QString& prompt)
{
    // Only the Yes button counts as consent; closing the box or pressing No gives false.
    return CustomMessage().ShowMsg(prompt, AppTitle(), {GetMessage(Msg::Yes), GetMessage(Msg::No)}) == kYesButton;
}

} // namespace ui
