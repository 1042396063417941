// Fetching a listed firmware package into the program folder, and flashing a
// package into the unit with the progress panel's second bar.
//
// A package arrives under its "$" name and takes its final name only once it
// is whole and reads as a package, so a failed download never leaves a file
// that a later run would take for the downloaded package.

#include "ui/window/frmLumivane.h"

#include "ui/window/FirmwareUpdateRules.h"

#include "app/FileUtils.h"
#include "app/Messages.h"
#include "app/ProgramState.h"
#include "controls/QXProgress.h"
#include "controls/UnicodeLabel.h"
#include "device/Flasher.h"
#include "device/UsbMessageHandler.h"
#include "net/HTTPClass.h"
#include "package/FYXclass.h"
#include "platform/core/FileSystem.h"
#include "platform/core/MessageLoop.h"

#include <QDateTime>
#include <QFile>

#include <filesystem>
#include <optional>
#include <system_error>

namespace ui {
namespace {

constexpr int kNotConnectedPauseMs = 1000;
constexpr int32_t kHttpPort = 80;

// The listed date as local time: "yyyy-MM-dd" (midnight), optionally with a
// time of day; nothing when it is not a date.
std::optional<QDateTime> ListedFileTime(const QString& date)
{
    const QString text = date.trimmed();
    for (const QString& format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm")}) {
        const QDateTime moment = QDateTime::fromString(text, format);
        if (moment.isValid())
            return moment;
    }
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return QDateTime(day, QTime(0, 0));
}

// True when the file opens as a package: an error page or other reply that
// is not one must not be kept as the downloaded firmware.
bool IsPackageFile(const QString& path)
{
    FYXclass package;
    const bool opened = package.OpenFile(path) == FYXclass::kOpened;
    package.CloseFile();
    return opened;
}

// Gives the downloaded file its final name, replacing any older file of that
// name in one step.
bool ReplaceWith(const QString& downloaded, const QString& finalPath)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(downloaded).toStdString()),
                            std::filesystem::path(QFile::encodeName(finalPath).toStdString()), error);
    return !error;
}

} // namespace

bool frmLumivane::DownloadFirmware(int32_t Index)
{
    ModLumivane& s = modLumivane;
    const FirmwareListEntry entry = s.FirmwareList.value(Index - 1);
    const QString fileName = PackageFileName(entry);
    const QString downloadPath = location_.Folder + u'/' + entry.LocalName;
    const QString finalPath = location_.Folder + u'/' + fileName;

    CreateHTTP();
    SetMousePointer(platform::MousePointer::Hourglass);
    s.DownloadTotal = 0;
    SayAndWait(QStringLiteral("Downloading new firmware ..."));
    if (s.Connected) {
        SayAndWait(kPowerSavingPhrase);
        usbMessageHandler::PowerDown();
    }
    platform::Sleep(kSpeechGapMs);
    platform::DoEvents();

    bool stored = false;
    if (HTTP->OpenHTTP(s.FirmwareListServer, kHttpPort, s.FirmwareListUser, s.FirmwareListPassword)) {
        s.DownloadTotal = entry.Size;
        const QByteArray bytes = HTTP->SendRequestBinary(s.FirmwareListPath + u'/' + fileName,
                                                         QStringLiteral("GET"), QString(), true);
        if (!bytes.isEmpty() && platform::WriteFileAtomically(downloadPath, bytes)) {
            if (const std::optional<QDateTime> listed = ListedFileTime(entry.Date))
                SetFileModifiedTime(downloadPath, *listed);
            stored = IsPackageFile(downloadPath) && ReplaceWith(downloadPath, finalPath);
            if (!stored)
                QFile::remove(downloadPath);
        }
    }
    if (stored) {
        s.FirmwareFileName = fileName;
        s.FileMajor = entry.Major;
        s.FileMinor = entry.Minor;
        s.FileBuild = entry.Build;
        SaveSettingsFile();
    }

    HTTP.reset();
    // A failed download leaves the bar empty rather than full.
    HTTP_Progress(stored ? s.DownloadTotal : 0);
    SetMousePointer(platform::MousePointer::Default);
    return stored;
}

bool frmLumivane::BurnNewFirmware(const QString& Filename)
{
    ModLumivane& s = modLumivane;
    const auto stopPolling = [this] {
        tmrBattery->SetInterval(0);
        tmrBattery->SetEnabled(false);
    };

    SetMousePointer(platform::MousePointer::Hourglass);
    s.DownloadTotal = 0;
    Progress[1]->SetValue(0);
    stopPolling();
    platform::Sleep(kSpeechGapMs);
    WaitSpeechDone();
    platform::Sleep(kSpeechGapMs);
    Say(QStringLiteral("Installing new firmware ..."));
    const bool flashed =
        usbMessageHandler::FlashFirmware(Filename, s.SkipDatabase, *Progress[1], [this] { RefreshBatteryVoltage(); });
    SetMousePointer(platform::MousePointer::Default);
    if (!flashed)
        return false;

    platform::DoEvents();
    lblProgress[2]->SetCaption(GetMessage(19));
    lblProgress[2]->setVisible(true);
    // The unit restarts with its new firmware; the next poll that finds it
    // reads the new version.
    stopPolling();
    s.Connected = false;
    ShowNotConnected();
    platform::Sleep(kNotConnectedPauseMs);
    WaitSpeechDone();
    return true;
}

} // namespace ui
