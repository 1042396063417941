#pragma once
// The decisions and texts of a firmware update run that need no window: which
// listed package to offer, the download question, the flash confirmation, the
// note that explains an offline run, and the battery floor for flashing.

#include "app/ProgramState.h"
#include "app/Version.h"
#include "net/HttpStatus.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace updates {

// The entry (1-based) to offer a unit at `unit`: of the entries of the
// unit's major version that are newer than the unit, the one with the highest
// minor and build, the first of equals; 0 for none.
int32_t NewestFirmwareIndex(const QList<FirmwareListEntry>& list, const Version& unit);

// The package's file name in the program folder: BaseName "." Extension.
QString PackageFileName(const FirmwareListEntry& entry);

// Keeps the entry's package as the last downloaded one: its file name and
// version, as the settings file records them.
void RecordDownloadedPackage(ProgramSettings& settings, const FirmwareListEntry& entry);

// Msg::NewerFirmwareAvailable, the package's name and version, its notes and
// Msg::AskDownload.
QString FirmwareDownloadQuestion(const FirmwareListEntry& entry);

// The flash confirmation's prompt, asking to switch the unit on when it is off.
QString FlashConfirmationPrompt(bool unitConnected);

// Appended to the offline messages when the program list could not be
// fetched: Msg::CannotReachDownloadSite, then Msg::UserUnauthorised for
// Unauthorised or Msg::CheckConnectionAndFirewall otherwise, then
// Msg::SeeHelpForDetails.
QString OfflineNote(HttpStatus listStatus);

// True when the voltage, rounded to 0.1 V with halves to even, is below 2.3 V.
bool BatteryTooLowToFlash(float volts);

} // namespace updates
