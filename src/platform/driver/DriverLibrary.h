#pragma once
// The unit's driver library "Lumivane.dll" (an ELF shared object) in the
// program folder. The file is loaded at the first call of any of its
// functions and each function is bound by name at its own first call, so an
// older library without a function fails only when that function is needed.

#include "platform/driver/DriverAbi.h"

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace platform {

enum class DriverFault {
    FileMissing,     // no library file in the folder
    CannotLoad,      // the file exists but is no loadable library
    MissingFunction, // the library lacks the function
};

// Thrown by the calls below when the library or the function is unavailable.
class DriverUnavailable : public std::runtime_error {
public:
    DriverUnavailable(DriverFault fault, const QString& detail);
    DriverFault Fault() const { return fault_; }

private:
    DriverFault fault_;
};

// The folder the library is loaded from; empty (the default) means the folder
// of the running executable. Changing it unloads a loaded library.
void SetDriverFolder(const QString& folder);
QString DriverLibraryPath();

// The library's calls, named and typed as the library exports them.
namespace driver {
int32_t getDllVersion(int32_t& major, int32_t& minor, int32_t& build);
int32_t BulkOpen();
int32_t BulkClose();
int32_t versionCmd(int16_t& major, int16_t& minor, int16_t& revision);
int32_t getBatteryLevel(float& volts);
int32_t getFlashCmd(int32_t page, int32_t count, unsigned char* buffer);
int32_t powerdownCmd();
int32_t killGPS();
int32_t flashCmd(int32_t block, const unsigned char* data, int32_t length);
int32_t burnPageCmd(int32_t block, int32_t page, const unsigned char* data, int32_t length);
} // namespace driver

} // namespace platform
