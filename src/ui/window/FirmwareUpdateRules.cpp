/*
 * Holds the firmware update rules and texts: it picks the newest listed firmware of the unit's
 * major version, builds the download, flash and offline messages from numbered program messages,
 * and checks the battery before flashing.
 */
#include "ui/window/FirmwareUpdateRules.h"

#include "ui/window/MessageLineEnd.h"

#include "app/Messages.h"
#include "app/NumberText.h"

namespace ui {
namespace {

// The flash needs 2.3 V, compared in tenths of a volt.
constexpr int32_t kLowestFlashDecivolts = 23;

} // namespace

int32_t NewestFirmwareIndex(const QList<FirmwareListEntry>& list, int32_t major, int32_t minor, int32_t build)
{
    int32_t bestMinor = minor;
    int32_t bestBuild = build;
    // The result is 1-based, and 0 means no listed entry beats the given version; only entries
    // with the same major count. For installed 2.1.5 with entries 2.1.7 and 2.2.0, the result is
    // 2.
    int32_t index = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const FirmwareListEntry& entry = list[i];
        if (entry.Major != major)
            continue;
        if (entry.Minor > bestMinor || (entry.Minor == bestMinor && entry.Build > bestBuild)) {
            bestMinor = entry.Minor;
            bestBuild = entry.Build;
            index = static_cast<int32_t>(i + 1);
        }
    }
    return index;
}

QString PackageFileName(const FirmwareListEntry& entry)
{
    return entry.BaseName + u'.' + entry.Extension;
}

QString FirmwareDownloadQuestion(const FirmwareListEntry& entry)
{
    QString prompt = GetMessage(59) + kLineEnd + kLineEnd + PackageFileName(entry) + QStringLiteral("  v")
                   + QStringLiteral("%1.%2.%3").arg(entry.Major).arg(entry.Minor).arg(entry.Build) + kLineEnd
                   + entry.Notes;
    // A line end is added only when the notes lack a trailing one, so message 60 always starts on
    // its own line.
    if (!prompt.endsWith(kLineEnd))
        prompt += kLineEnd;
    return prompt + GetMessage(60);
}

QString FlashConfirmationPrompt(bool unitConnected)
{
    const QString howToGoOn = unitConnected ? GetMessage(53) : GetMessage(50);
    return GetMessage(49) + kLineEnd + howToGoOn + kLineEnd + kLineEnd + GetMessage(51);
}

QString OfflineNote(int32_t listStatus)
{
    const QString reason = listStatus == -2 ? GetMessage(32) : GetMessage(30);
    return kLineEnd + kLineEnd + GetMessage(29) + kLineEnd + reason + kLineEnd + GetMessage(31);
}

bool BatteryTooLowToFlash(float volts)
{
    // The voltage is rounded to tenths first: 2.26 V gives 23 and may flash, while 2.24 V gives 22
    // and is too low.
    return RoundToInt32(static_cast<double>(volts) * 10) < kLowestFlashDecivolts;
}

} // namespace ui
