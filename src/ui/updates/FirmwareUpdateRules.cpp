/*
 * Helpers for the firmware update run that need no window or network. They pick the listed package
 * to offer and build the download question, the flash prompt and the offline note from message
 * texts. They also record a download in the settings and check the battery floor.
 */
#include "ui/updates/FirmwareUpdateRules.h"

#include "app/Messages.h"
#include "app/NumberText.h"

namespace updates {
namespace {

// The flash needs 2.3 V, compared in tenths of a volt.
constexpr int32_t kLowestFlashDecivolts = 23;

} // namespace

int32_t NewestFirmwareIndex(const QList<FirmwareListEntry>& list, const Version& unit)
{
    // Starting from the unit's own version means only strictly newer entries win, and a later
    // equal entry never replaces an earlier one. For example, unit 2.1.0 with list [2.3.0, 3.0.0,
    // 2.3.0, 2.2.5] gives 1: 3.0.0 has another major, the second 2.3.0 is not greater, and 2.2.5
    // is older than 2.3.0.
    Version best = unit;
    int32_t index = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Version& listed = list[i].VersionNumber;
        if (listed.Major == unit.Major && CompareVersion(listed, best) > 0) {
            best = listed;
            // Stored 1-based so that 0 can mean no entry.
            index = static_cast<int32_t>(i + 1);
        }
    }
    return index;
}

QString PackageFileName(const FirmwareListEntry& entry)
{
    return entry.BaseName + u'.' + entry.Extension;
}

void RecordDownloadedPackage(ProgramSettings& settings, const FirmwareListEntry& entry)
{
    settings.FirmwareFileName = PackageFileName(entry);
    settings.FileVersion = entry.VersionNumber;
}

QString FirmwareDownloadQuestion(const FirmwareListEntry& entry)
{
    QString prompt = GetMessage(Msg::NewerFirmwareAvailable) + kLineEnd + kLineEnd + PackageFileName(entry)
                     + QStringLiteral("  v") + entry.VersionNumber.Text() + kLineEnd + entry.Notes;
    // Notes may or may not end with a line end; one is added only when missing, so the question
    // starts on its own line.
    if (!prompt.endsWith(kLineEnd))
        prompt += kLineEnd;
    return prompt + GetMessage(Msg::AskDownload);
}

QString FlashConfirmationPrompt(bool unitConnected)
{
    const QString howToGoOn = GetMessage(unitConnected ? Msg::ThenPressOk : Msg::TurnOnUnitThenPressOk);
    return GetMessage(Msg::FlashThisVersionNow) + kLineEnd + howToGoOn + kLineEnd + kLineEnd
           + GetMessage(Msg::PressCancelToFlashLater);
}

QString OfflineNote(HttpStatus listStatus)
{
    const QString reason =
        GetMessage(listStatus == HttpStatus::Unauthorised ? Msg::UserUnauthorised : Msg::CheckConnectionAndFirewall);
    return kLineEnd + kLineEnd + GetMessage(Msg::CannotReachDownloadSite) + kLineEnd + reason + kLineEnd
           + GetMessage(Msg::SeeHelpForDetails);
}

bool BatteryTooLowToFlash(float volts)
{
    // The volts are scaled to tenths and rounded. For example, 2.25 V gives 22.5, which rounds to
    // 22, below 23, so it is too low; 2.26 V gives 23 and passes.
    return RoundToInt32(static_cast<double>(volts) * 10) < kLowestFlashDecivolts;
}

} // namespace updates
