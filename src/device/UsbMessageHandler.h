#pragma once
// The program's only road to the unit: one short bracket per operation over
// the driver library (open the link, one command, close the link), so the
// link is never held open between operations. Nothing is kept between calls.
//
// A missing library or driver function shows a message in the program's
// message box and ends the program; only KillGPS reports False and lets the
// program go on.

#include <QString>

#include <cstdint>

namespace platform {
class DriverUnavailable;
}

namespace usbMessageHandler {

// The library's own version; no link needed.
void GetDllVersion(int32_t& major, int32_t& minor, int32_t& build);

// True when the link to the unit opened.
bool OpenUSB();
// Always True.
bool CloseUSB();
// Opens and closes the link once.
bool IsUnitConnected();

// From the identity page: the serial number in decimal, and the language word
// as four upper-case hexadecimal digits ("454E" for English); "" when the
// link fails or the page lacks its marker.
QString GetSerialNumber();
QString GetUnitLanguageCode();

// On success the unit's values are stored; on failure the arguments keep
// what they held.
bool GetVersion(int32_t& major, int32_t& minor, int32_t& revision);
bool GetBatteryLevel(float& volts);

bool PowerDown();
bool KillGPS();

// Two upper-case hexadecimal digits of `value` (0 to 255): 10 gives "0A".
QString HexByte(int32_t value);

// What follows the message for an unavailable library or driver function.
enum class OnDriverFailure { EndProgram, GoOn };

// Shows "File 'Lumivane.dll' is missing!" for a missing file, otherwise that
// the function named `label` is not supported and the application needs an
// upgrade; then ends the program when asked to.
void ReportDriverFailure(const platform::DriverUnavailable& error, const QString& label, OnDriverFailure then);

} // namespace usbMessageHandler
