/*
 * Keeps the simulated unit in one folder as a lock file, a text state file, a flash image and a
 * command log. A UnitSession takes an exclusive flock on the lock file when it is built, reads and
 * parses the state file and may switch the unit back on. Callers then change State() and call
 * Save(), which writes only when the text has changed. Flash goes through a descriptor opened on
 * first use and grown to full size with erased bytes. The destructor closes every descriptor,
 * which ends the lock. CountCalls reads the log lines back into counts.
 */
#include "UnitState.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace sim {
namespace {

// An unset or empty variable both give the fallback.
std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

// HOME first, then the user's passwd entry, and /tmp if neither gives a folder.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "/tmp";
}

// Repeats a positioned read or write until every byte has gone through.
template <typename Byte, typename Transfer>
bool TransferAll(Transfer transfer, int fd, Byte* bytes, int64_t length, int64_t offset)
{
    // Short transfers go on from where they stopped. A return of 0 counts as failure, so a read
    // past the end of the file returns false and does not loop forever.
    while (length > 0) {
        const ssize_t n = transfer(fd, bytes, static_cast<size_t>(length), offset);
        if (n <= 0)
            return false;
        bytes += n;
        offset += n;
        length -= n;
    }
    return true;
}

bool WriteAll(int fd, const void* data, int64_t length, int64_t offset)
{
    return TransferAll(pwrite, fd, static_cast<const unsigned char*>(data), length, offset);
}

// Reads from the descriptor's current position to end of file. Any error fails the whole read.
bool ReadAll(int fd, std::string& text)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buffer, static_cast<size_t>(n));
    }
}

// The state file: one "key value" line per field.
UnitState ParseState(std::istream& in)
{
    // Fields missing from the text keep UnitState's defaults, so empty text is a fresh unit. An
    // unknown key skips the rest of its line.
    UnitState s;
    std::string key;
    while (in >> key) {
        if (key == "plugged")
            in >> s.plugged;
        else if (key == "powered")
            in >> s.powered;
        else if (key == "gps")
            in >> s.gps;
        else if (key == "link_open")
            in >> s.linkOpen;
        else if (key == "battery")
            in >> s.battery;
        else if (key == "auto_on_seconds")
            in >> s.autoOnSeconds;
        else if (key == "off_at_ms")
            in >> s.offAtMs;
        else if (key == "fail_flash")
            in >> s.failFlash;
        else if (key == "fail_open")
            in >> s.failOpen;
        else if (key == "fail_battery")
            in >> s.failBattery;
        else if (key == "unplug_after_writes")
            in >> s.unplugAfterWrites;
        else
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        // A value that does not parse ends the parse, and every later field keeps its default.
        if (!in)
            break;
    }
    return s;
}

std::string FormatState(const UnitState& s)
{
    std::ostringstream out;
    // Seventeen significant digits let the battery's double survive the trip through text
    // unchanged.
    out.precision(17);
    // The bools go out as 0 and 1, which is the form ParseState's plain `>>` reads back.
    out << "plugged " << s.plugged << "\npowered " << s.powered << "\ngps " << s.gps << "\nlink_open " << s.linkOpen
        << "\nbattery " << s.battery << "\nauto_on_seconds " << s.autoOnSeconds << "\noff_at_ms " << s.offAtMs
        << "\nfail_flash " << s.failFlash << "\nfail_open " << s.failOpen << "\nfail_battery " << s.failBattery
        << "\nunplug_after_writes " << s.unplugAfterWrites << '\n';
    return out.str();
}

} // namespace

// Switching off also drops the link and the GPS. offAtMs starts the auto-on countdown that the
// session constructor checks.
void UnitState::SwitchOff(int64_t nowMs)
{
    powered = false;
    gps = false;
    linkOpen = false;
    offAtMs = nowMs;
}

// Switching on does not reopen the link; BulkOpen must run again.
void UnitState::SwitchOn()
{
    powered = true;
    gps = true;
}

// Unplugging leaves powered as it was.
void UnitState::Unplug()
{
    plugged = false;
    linkOpen = false;
}

int64_t NowMs()
{
    using namespace std::chrono;
    // Wall-clock milliseconds, so an offAtMs saved by one process can be compared in another.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string UnitFolder()
{
    // LUMIVANE_UNIT_DIR wins. Otherwise the folder is $XDG_STATE_HOME/lumivane-unit, falling back
    // to ~/.local/state/lumivane-unit.
    return EnvOr("LUMIVANE_UNIT_DIR", EnvOr("XDG_STATE_HOME", HomeFolder() + "/.local/state") + "/lumivane-unit");
}

CallCounts CountCalls(const std::string& log)
{
    CallCounts counts;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        // The call name is the text before the first space, and the result is what follows the
        // last " -> ". "getFlashCmd page=3 count=1 -> 0" counts one getFlashCmd and no failure.
        // Any result other than exactly "0", even "00", adds to failed. Lines without an arrow are
        // skipped.
        const size_t arrow = line.rfind(" -> ");
        if (line.empty() || arrow == std::string::npos)
            continue;
        ++counts.calls[line.substr(0, line.find(' '))];
        if (line.compare(arrow + 4, std::string::npos, "0") != 0)
            ++counts.failed;
    }
    return counts;
}

UnitSession::UnitSession() : folder_(UnitFolder())
{
    const std::string lockPath = Path("lock");
    lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A missing folder makes open fail with ENOENT, so the folder is created and the open tried
    // once more. Any other error leaves the session without its lock.
    if (lockFd_ < 0 && errno == ENOENT) {
        std::error_code error;
        std::filesystem::create_directories(folder_, error);
        lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    }
    if (lockFd_ < 0)
        return;
    // This blocks until every other session on the folder has closed its lock file, so whole calls
    // from different processes never interleave.
    if (flock(lockFd_, LOCK_EX) != 0) {
        Abandon();
        return;
    }
    // A missing state file is a fresh unit; Save() creates it.
    stateFd_ = open(Path("unit.state").c_str(), O_RDWR | O_CLOEXEC);
    // A missing state file is allowed, but an unreadable one abandons the session.
    if ((stateFd_ < 0 && errno != ENOENT) || (stateFd_ >= 0 && !ReadAll(stateFd_, savedText_))) {
        Abandon();
        return;
    }
    std::istringstream in(savedText_);
    state_ = ParseState(in);
    // A negative autoOnSeconds turns auto-on off. With 5, the first session built 5000 ms or more
    // after offAtMs powers the unit. The change is only in memory until a Save().
    if (!state_.powered && state_.autoOnSeconds >= 0
        && NowMs() - state_.offAtMs >= static_cast<int64_t>(state_.autoOnSeconds * 1000))
        state_.SwitchOn();
}

UnitSession::~UnitSession()
{
    Abandon();
}

// Every descriptor is reset to -1, so the destructor can call this again after a failed
// constructor.
void UnitSession::Abandon()
{
    for (int* fd : {&flashFd_, &stateFd_, &lockFd_}) { // the lock file last: closing it releases the lock
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

std::string UnitSession::Path(const char* name) const
{
    return folder_ + '/' + name;
}

bool UnitSession::Save()
{
    std::string text = FormatState(state_);
    // savedText_ may end in blank-line padding from an earlier, shorter state. Text that differs
    // only by trailing newlines is taken as unchanged and not written.
    const bool unchanged =
        savedText_.starts_with(text) && savedText_.find_first_not_of('\n', text.size()) == std::string::npos;
    if (unchanged)
        return true;
    if (stateFd_ < 0)
        stateFd_ = open(Path("unit.state").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (stateFd_ < 0)
        return false;
    // Rewritten in place with one write under the lock; a shorter state is
    // padded with blank lines so no tail of the old one is left behind.
    if (text.size() < savedText_.size())
        text.append(savedText_.size() - text.size(), '\n');
    // pwrite at offset 0 ignores the file position that ReadAll left at the end.
    if (!WriteAll(stateFd_, text.data(), static_cast<int64_t>(text.size()), 0))
        return false;
    // The padded text is kept, so the next comparison sees the file as it really is.
    savedText_ = text;
    return true;
}

int UnitSession::FlashFd()
{
    if (flashFd_ >= 0)
        return flashFd_;
    const std::string path = Path("flash.bin");
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        close(fd);
        return -1;
    }
    // A new (or short) flash file grows to full size with erased bytes.
    if (info.st_size < kFlashSize) {
        // An empty file gets kFlashSize bytes of 0xFF. A file already at full size or larger is
        // left as it is.
        const std::vector<unsigned char> erased(static_cast<size_t>(kFlashSize - info.st_size), 0xFF);
        if (!WriteAll(fd, erased.data(), static_cast<int64_t>(erased.size()), info.st_size)) {
            close(fd);
            return -1;
        }
    }
    // Cached until Abandon or EraseAll closes it.
    flashFd_ = fd;
    return fd;
}

bool UnitSession::ReadFlash(int64_t offset, void* buffer, int64_t length)
{
    const int fd = FlashFd();
    if (fd < 0)
        return false;
    // A read that reaches the end of the file fails rather than returning fewer bytes.
    return TransferAll(pread, fd, static_cast<unsigned char*>(buffer), length, offset);
}

bool UnitSession::WriteFlash(int64_t offset, const void* data, int64_t length)
{
    const int fd = FlashFd();
    return fd >= 0 && WriteAll(fd, data, length, offset);
}

bool UnitSession::EraseFlash(int64_t offset, int64_t length)
{
    // Erasing is just writing 0xFF bytes; the whole span is built in memory first.
    const std::vector<unsigned char> erased(static_cast<size_t>(length), 0xFF);
    return WriteFlash(offset, erased.data(), length);
}

bool UnitSession::EraseAll()
{
    // The cached descriptor is closed and the file truncated to nothing. FlashFd then regrows it
    // to full size, all 0xFF.
    if (flashFd_ >= 0) {
        close(flashFd_);
        flashFd_ = -1;
    }
    const std::string path = Path("flash.bin");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    close(fd);
    return FlashFd() >= 0;
}

void UnitSession::AppendLog(const std::string& line)
{
    // Each line is opened, appended and closed. Run calls this while its session still holds the
    // folder lock.
    const int fd = open(Path("commands.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string text = line + '\n';
    // The log is for inspection only: a failed append does not fail the call.
    [[maybe_unused]] const ssize_t written = write(fd, text.data(), text.size());
    close(fd);
}

std::optional<std::string> UnitSession::ReadLog()
{
    // A log that is missing or cannot be opened reads as empty text; only a failed read gives
    // nullopt.
    std::ifstream in(Path("commands.log"), std::ios::binary);
    if (!in)
        return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    return in.bad() ? std::nullopt : std::optional<std::string>(text.str());
}

void UnitSession::ClearLog()
{
    // A log that is already missing is not an error here.
    std::filesystem::remove(Path("commands.log"));
}

} // namespace sim
