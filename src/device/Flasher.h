#pragma once
// Flashes a firmware package into the unit: refuses a package of another
// language or major version, checks every member's CRC-32 before anything is
// written, writes the members block by block with retries, then writes the
// package version into the unit. One progress bar runs over the whole flash
// (the rule of package/Progress.h): checking takes its first eleventh.
//
// The members that start at flash block 50 are the unit's database. Block 50
// first gets a single byte, which marks the database incomplete, and is
// written in full only after the rest of the database.

#include "app/UserInterface.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace usbMessageHandler {

inline constexpr int32_t kFlashBlockSize = 16384;
inline constexpr int32_t kDatabaseBlock = 50;
// Where the package version goes (block 47, page 31 of 32 pages of 512 bytes).
inline constexpr int32_t kVersionBlock = 47;
inline constexpr int32_t kVersionPage = 31;

// The main window's poll routine (RefreshBatteryVoltage). The flasher runs it
// after each member's CRC check and after each written piece, always while
// the link to the unit is closed.
using PollRoutine = std::function<void()>;

// The unit a package must fit: its language (kAnyLanguage when any fits) and
// the major version of its firmware.
struct FlashTarget {
    int32_t UnitLanguageIndex = 0;
    int32_t FwMajor = 0;
};

// True when every included member and the version step were gone through;
// False after a refusal, a CRC failure, a failed read or write, or a cancel,
// each shown to the user. Skipping the database leaves its members out of
// every step. Nothing is undone after a failure.
bool FlashFirmware(const QString& filename, const FlashTarget& target, bool skipDatabase, ProgressBar& bar,
                   const PollRoutine& refreshBatteryVoltage);

// Writes major, minor and revision as 16-bit numbers, high byte first, to the
// page; the outcome of the write is not examined.
void WriteVersionPage(int32_t block, int32_t page, int32_t major, int32_t minor, int32_t revision);

} // namespace usbMessageHandler
