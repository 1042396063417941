#pragma once
// The simulated unit's state, kept in files in one state folder so that the
// driver library (inside the program) and unitctl act on the same unit. Every
// access holds an exclusive lock on the folder for its whole duration. The
// program polls the unit every second, so a driver call that changes nothing
// writes only its log line.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace sim {

constexpr int64_t kFlashSize = 8 * 1024 * 1024;
constexpr int64_t kBlockSize = 16 * 1024;
constexpr int64_t kPageSize = 512;
constexpr int32_t kPagesPerBlock = static_cast<int32_t>(kBlockSize / kPageSize);
constexpr int32_t kIdentityPage = 1536;
constexpr int32_t kVersionPage = 47 * kPagesPerBlock + 31;
constexpr uint32_t kIdentityMarker = 0xDECAFBADu;

// The driver calls' results.
enum Result : int32_t {
    kOk = 0,
    kNoLink = 1,        // link not open, or (BulkOpen) unit unplugged or off
    kBadArgument = 2,   // out of range; nothing changed
    kInjectedFault = 3, // a fault set with unitctl
    kStateError = 4,    // the state folder cannot be used
};

struct UnitState {
    bool plugged = false;
    bool powered = true;
    bool gps = true;
    bool linkOpen = false;
    double battery = 4.0;
    double autoOnSeconds = -1; // below 0: no automatic power-on
    int64_t offAtMs = 0;       // wall-clock time of the last switch-off
    int32_t failFlash = 0;
    int32_t failOpen = 0;
    int32_t failBattery = 0;
    int32_t unplugAfterWrites = -1; // below 0: never

    void SwitchOff(int64_t nowMs);
    void SwitchOn();
    void Unplug();
};

int64_t NowMs();

// The state folder: $LUMIVANE_UNIT_DIR, else $XDG_STATE_HOME/lumivane-unit,
// else ~/.local/state/lumivane-unit.
std::string UnitFolder();

// Calls per name and failed calls, counted from the log's lines.
struct CallCounts {
    std::map<std::string, int64_t> calls;
    int64_t failed = 0;
};
CallCounts CountCalls(const std::string& log);

// One locked access to the unit. The lock is taken in the constructor and
// released in the destructor; changes reach the files only through Save(),
// which leaves the state file alone when the state is unchanged.
class UnitSession {
public:
    UnitSession();
    ~UnitSession();
    UnitSession(const UnitSession&) = delete;
    UnitSession& operator=(const UnitSession&) = delete;

    bool Ok() const { return lockFd_ >= 0; }
    UnitState& State() { return state_; }
    const std::string& Folder() const { return folder_; }

    bool Save();
    // Missing flash reads as erased.
    bool ReadFlash(int64_t offset, void* buffer, int64_t length);
    bool WriteFlash(int64_t offset, const void* data, int64_t length);
    bool EraseFlash(int64_t offset, int64_t length);
    // Replaces the flash with an erased one.
    bool EraseAll();

    void AppendLog(const std::string& line);
    std::optional<std::string> ReadLog();
    void ClearLog();

private:
    std::string Path(const char* name) const;
    int FlashFd();
    // Closes every file, releasing the lock.
    void Abandon();

    std::string folder_;
    int lockFd_ = -1;
    int stateFd_ = -1;
    int flashFd_ = -1;
    UnitState state_;
    std::string savedText_; // the state file as read, to tell a change
};

} // namespace sim
