// The simulated unit's driver library: the ten calls the program binds, each
// one locked access to the unit's state folder, logged to commands.log as
// "<call> [name=value ...] -> <result>".
//
// Test builds can leave out killGPS or versionCmd (SIM_WITHOUT_KILLGPS,
// SIM_WITHOUT_VERSIONCMD) to stand for an older library.

#include "UnitState.h"

#include "platform/driver/DriverAbi.h"

#include <functional>
#include <string>

// Unmangled C names with default visibility, so each call can be found in the library by its plain
// name.
#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using sim::UnitSession;
using sim::UnitState;

// Reported by getDllVersion as major, minor and build.
constexpr int32_t kLibraryVersion[3] = {1, 4, 2};

// Each call is a whole session: lock, load state, run the body, save, log, then unlock in the
// destructor. If the session cannot start, the body never runs and nothing is logged. A failed
// Save turns any result, even kOk, into kStateError. The log line shows that final result.
int32_t Run(const std::string& name, const std::string& arguments, const std::function<int32_t(UnitSession&)>& body)
{
    UnitSession session;
    if (!session.Ok())
        return sim::kStateError;
    int32_t result = body(session);
    if (!session.Save())
        result = sim::kStateError;
    session.AppendLog(name + (arguments.empty() ? "" : " " + arguments) + " -> " + std::to_string(result));
    return result;
}

// A command that needs the open link.
int32_t RunCommand(const std::string& name, const std::string& arguments,
                   const std::function<int32_t(UnitSession&)>& body)
{
    // The link is checked inside the session. A closed link still gives a saved and logged call
    // that returns kNoLink.
    return Run(name, arguments,
               [&](UnitSession& session) { return session.State().linkOpen ? body(session) : sim::kNoLink; });
}

// The span must lie within flash. A zero length at any offset up to kFlashSize passes, and one
// byte past the end fails.
bool InFlash(int64_t offset, int64_t length)
{
    return offset >= 0 && length >= 0 && offset + length <= sim::kFlashSize;
}

} // namespace

// These declare each function with the program's own pointee type, so any mismatch between a
// definition below and the ABI fails to compile.
SIM_EXPORT LumivaneGetDllVersionFn getDllVersion;
SIM_EXPORT LumivaneBulkOpenFn BulkOpen;
SIM_EXPORT LumivaneBulkCloseFn BulkClose;
SIM_EXPORT LumivaneGetBatteryLevelFn getBatteryLevel;
SIM_EXPORT LumivaneGetFlashCmdFn getFlashCmd;
SIM_EXPORT LumivanePowerdownCmdFn powerdownCmd;
SIM_EXPORT LumivaneFlashCmdFn flashCmd;
SIM_EXPORT LumivaneBurnPageCmdFn burnPageCmd;

int32_t getDllVersion(int32_t* major, int32_t* minor, int32_t* build)
{
    // This call needs no open link, but it still takes the lock and is logged.
    return Run("getDllVersion", "", [&](UnitSession&) {
        if (!major || !minor || !build)
            return sim::kBadArgument;
        *major = kLibraryVersion[0];
        *minor = kLibraryVersion[1];
        *build = kLibraryVersion[2];
        return sim::kOk;
    });
}

int32_t BulkOpen()
{
    return Run("BulkOpen", "", [](UnitSession& session) {
        UnitState& state = session.State();
        // Injected faults come first. With failOpen at 2, the first two calls fail even on a
        // plugged, powered unit and the third opens the link. The count is saved as it drops.
        if (state.failOpen > 0) {
            --state.failOpen;
            return sim::kInjectedFault;
        }
        // Both plugged and powered are needed; the session may just have powered the unit through
        // auto-on.
        if (!state.plugged || !state.powered)
            return sim::kNoLink;
        state.linkOpen = true;
        return sim::kOk;
    });
}

int32_t BulkClose()
{
    // Closing always succeeds, even when the link is already closed or the unit is unplugged.
    return Run("BulkClose", "", [](UnitSession& session) {
        session.State().linkOpen = false;
        return sim::kOk;
    });
}

#ifndef SIM_WITHOUT_VERSIONCMD
SIM_EXPORT LumivaneVersionCmdFn versionCmd;

int32_t versionCmd(int16_t* major, int16_t* minor, int16_t* revision)
{
    return RunCommand("versionCmd", "", [&](UnitSession& session) {
        unsigned char bytes[6];
        if (!major || !minor || !revision)
            return sim::kBadArgument;
        // Because RunCommand checks the link first, a null pointer on a closed link gives kNoLink.
        // The version is read as three big-endian 16-bit numbers from the start of kVersionPage:
        // the bytes 01 02 00 05 00 0A give 258, 5 and 10.
        if (!session.ReadFlash(int64_t{sim::kVersionPage} * sim::kPageSize, bytes, sizeof bytes))
            return sim::kStateError;
        *major = static_cast<int16_t>(bytes[0] << 8 | bytes[1]);
        *minor = static_cast<int16_t>(bytes[2] << 8 | bytes[3]);
        *revision = static_cast<int16_t>(bytes[4] << 8 | bytes[5]);
        return sim::kOk;
    });
}
#endif

int32_t getBatteryLevel(float* volts)
{
    return RunCommand("getBatteryLevel", "", [&](UnitSession& session) {
        UnitState& state = session.State();
        // The pointer is checked before the fault counter, so a bad call does not use up an
        // injected fault.
        if (!volts)
            return sim::kBadArgument;
        if (state.failBattery > 0) {
            --state.failBattery;
            return sim::kInjectedFault;
        }
        *volts = static_cast<float>(state.battery);
        return sim::kOk;
    });
}

int32_t getFlashCmd(int32_t page, int32_t count, unsigned char* buffer)
{
    const std::string arguments = "page=" + std::to_string(page) + " count=" + std::to_string(count);
    return RunCommand("getFlashCmd", arguments, [&](UnitSession& session) {
        // Page and count are widened to 64 bits before multiplying, so large values cannot
        // overflow. A count of 0 or a negative page is rejected as kBadArgument.
        const int64_t offset = int64_t{page} * sim::kPageSize;
        const int64_t length = int64_t{count} * sim::kPageSize;
        if (!buffer || count < 1 || !InFlash(offset, length))
            return sim::kBadArgument;
        return session.ReadFlash(offset, buffer, length) ? sim::kOk : sim::kStateError;
    });
}

int32_t powerdownCmd()
{
    return RunCommand("powerdownCmd", "", [](UnitSession& session) {
        // offAtMs is set to now, so a later session can switch the unit back on after
        // autoOnSeconds.
        session.State().SwitchOff(sim::NowMs());
        return sim::kOk;
    });
}

#ifndef SIM_WITHOUT_KILLGPS
SIM_EXPORT LumivaneKillGpsFn killGPS;

int32_t killGPS()
{
    return RunCommand("killGPS", "", [](UnitSession& session) {
        session.State().gps = false;
        return sim::kOk;
    });
}
#endif

int32_t flashCmd(int32_t block, const unsigned char* data, int32_t length)
{
    const std::string arguments = "block=" + std::to_string(block) + " len=" + std::to_string(length);
    return RunCommand("flashCmd", arguments, [&](UnitSession& session) {
        UnitState& state = session.State();
        // A block number addresses whole blocks. One write may span several blocks but never more
        // than 65536 bytes.
        const int64_t offset = int64_t{block} * sim::kBlockSize;
        if (!data || length < 1 || length > 65536 || !InFlash(offset, length))
            return sim::kBadArgument;
        if (state.failFlash > 0) {
            --state.failFlash;
            return sim::kInjectedFault;
        }
        // Flash is erased a whole block at a time before it is written.
        const int64_t touched = (length + sim::kBlockSize - 1) / sim::kBlockSize * sim::kBlockSize;
        if (!session.EraseFlash(offset, touched) || !session.WriteFlash(offset, data, length))
            return sim::kStateError;
        // The counter drops only on successful writes. At 3, the third write returns kOk and then
        // unplugs the unit, so the next command gets kNoLink. It then becomes -1 so it fires only
        // once, and 0 or a negative value never fires.
        if (state.unplugAfterWrites > 0 && --state.unplugAfterWrites == 0) {
            state.unplugAfterWrites = -1;
            state.Unplug();
        }
        return sim::kOk;
    });
}

int32_t burnPageCmd(int32_t block, int32_t page, const unsigned char* data, int32_t length)
{
    const std::string arguments =
        "block=" + std::to_string(block) + " page=" + std::to_string(page) + " len=" + std::to_string(length);
    return RunCommand("burnPageCmd", arguments, [&](UnitSession& session) {
        // The page is counted within its block. Only that page is erased, and a shorter length
        // leaves the page's tail at 0xFF.
        const int64_t offset = (int64_t{block} * sim::kPagesPerBlock + page) * sim::kPageSize;
        if (!data || page < 0 || page >= sim::kPagesPerBlock || length < 1 || length > sim::kPageSize
            || !InFlash(offset, sim::kPageSize))
            return sim::kBadArgument;
        return session.EraseFlash(offset, sim::kPageSize) && session.WriteFlash(offset, data, length)
                   ? sim::kOk
                   : sim::kStateError;
    });
}
