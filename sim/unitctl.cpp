// unitctl: sets up, operates and inspects the simulated unit that the driver
// library talks to (see README.md). Exit status 0 done, 1 the state folder
// cannot be used, 2 bad command line.

#include "UnitState.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using sim::UnitSession;
using sim::UnitState;

constexpr int kDone = 0;
constexpr int kStateFailure = 1;
constexpr int kUsage = 2;

const char* const kUsageText =
    "usage: unitctl init [--serial N] [--language CODE] [--no-marker] [--firmware MAJOR.MINOR.REVISION]\n"
    "                    [--battery VOLTS]\n"
    "       unitctl plug | unplug | on | off\n"
    "       unitctl battery VOLTS\n"
    "       unitctl auto-on SECONDS|off\n"
    "       unitctl fail flash|open|battery N\n"
    "       unitctl unplug-after-writes N|off\n"
    "       unitctl status\n"
    "       unitctl read OFFSET LENGTH\n"
    "       unitctl log\n"
    "The unit lives in $LUMIVANE_UNIT_DIR (default $XDG_STATE_HOME/lumivane-unit,\n"
    "else ~/.local/state/lumivane-unit).\n";

// The calls counted in the status, in the order they are listed.
const char* const kCallNames[] = {"getDllVersion", "BulkOpen",     "BulkClose", "versionCmd", "getBatteryLevel",
                                  "getFlashCmd",   "powerdownCmd", "killGPS",   "flashCmd",   "burnPageCmd"};

// Reports a command-line problem on stderr, followed by the full usage text, and gives the status
// that every caller returns for a bad command line.
int Usage(const std::string& problem)
{
    std::fprintf(stderr, "unitctl: %s\n%s", problem.c_str(), kUsageText);
    return kUsage;
}

// Decimal, or hexadecimal with "0x".
std::optional<int64_t> ParseInteger(const std::string& text, int64_t min, int64_t max)
{
    // A bare "0x" is not taken as hexadecimal: it goes to the decimal parse, which stops at the
    // "x" and is refused below.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = text.c_str() + (hex ? 2 : 0);
    // strtoll would skip leading white space and would take an empty string as 0, so both are
    // refused here; a sign is still accepted, so "-5" passes when min allows it.
    if (!*digits || std::isspace(static_cast<unsigned char>(*digits)))
        return std::nullopt;
    char* end = nullptr;
    // errno is cleared so that only an ERANGE from this call counts.
    errno = 0;
    const long long value = std::strtoll(digits, &end, hex ? 16 : 10);
    // Anything left after the digits fails, as does a value outside [min, max]; "0x1F" gives 31,
    // while "12abc" gives nothing.
    if (errno || *end || value < min || value > max)
        return std::nullopt;
    return value;
}

std::optional<double> ParseNumber(const std::string& text, double min)
{
    // Same rules as ParseInteger: no leading white space and nothing after the number; "inf" and
    // "nan" parse but are refused as not finite.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (*end || !std::isfinite(value) || value < min)
        return std::nullopt;
    return value;
}

// Two characters (letters upper-cased: "DE", "**") or a raw word of four
// hexadecimal digits ("0000", "FFFF"). The first letter is the high byte.
std::optional<uint16_t> ParseLanguage(const std::string& text)
{
    // The two-character form is tried first, so "12" is read as the characters '1' and '2', not as
    // hex; "de" gives 0x4445.
    if (text.size() == 2 && std::isprint(static_cast<unsigned char>(text[0]))
        && std::isprint(static_cast<unsigned char>(text[1])))
        return static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(text[0])) << 8
                                     | std::toupper(static_cast<unsigned char>(text[1])));
    // Four hex digits in either case become the word as written, so "ffff" gives 0xFFFF.
    if (text.size() == 4 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
        return static_cast<uint16_t>(std::strtol(text.c_str(), nullptr, 16));
    return std::nullopt;
}

std::optional<std::vector<uint16_t>> ParseVersion(const std::string& text)
{
    std::vector<uint16_t> parts;
    size_t start = 0;
    // Walks the dots; an empty part, as in "1..2" or after a trailing dot, fails in ParseInteger,
    // and each part may be decimal or "0x" hex.
    for (;;) {
        const size_t dot = text.find('.', start);
        const auto part = ParseInteger(text.substr(start, dot - start), 0, 65535);
        if (!part)
            return std::nullopt;
        parts.push_back(static_cast<uint16_t>(*part));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    if (parts.size() != 3)
        return std::nullopt;
    return parts;
}

// Low byte first: 0x0102 with width 2 stores 0x02, then 0x01; bits above the width are dropped.
void PutLittleEndian(unsigned char* at, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t GetLittleEndian(const unsigned char* at, int width)
{
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

int Init(UnitSession& session, const std::vector<std::string>& options)
{
    int32_t serial = 1;
    uint16_t language = 'E' << 8 | 'N';
    bool marker = true;
    std::vector<uint16_t> firmware = {1, 0, 0};
    double battery = 4.0;
    // --no-marker is the only flag without a value; every other option consumes the next word, and
    // a later repeat of an option overrides an earlier one.
    for (size_t i = 0; i < options.size(); ++i) {
        const std::string& option = options[i];
        if (option == "--no-marker") {
            marker = false;
            continue;
        }
        if (i + 1 >= options.size())
            return Usage("missing value after " + option);
        const std::string& value = options[++i];
        if (option == "--serial") {
            const auto parsed = ParseInteger(value, INT32_MIN, INT32_MAX);
            if (!parsed)
                return Usage("bad serial number: " + value);
            serial = static_cast<int32_t>(*parsed);
        } else if (option == "--language") {
            const auto parsed = ParseLanguage(value);
            if (!parsed)
                return Usage("bad language (two letters, \"**\" or four hex digits): " + value);
            language = *parsed;
        } else if (option == "--firmware") {
            const auto parsed = ParseVersion(value);
            if (!parsed)
                return Usage("bad firmware version (MAJOR.MINOR.REVISION, each 0 to 65535): " + value);
            firmware = *parsed;
        } else if (option == "--battery") {
            const auto parsed = ParseNumber(value, 0);
            if (!parsed)
                return Usage("bad battery voltage: " + value);
            battery = *parsed;
        } else {
            return Usage("unknown option: " + option);
        }
    }

    unsigned char identity[sim::kPageSize];
    // Bytes not written below stay 0xFF, the value erased flash reads as, so --no-marker leaves
    // the marker bytes erased.
    std::memset(identity, 0xFF, sizeof identity);
    if (marker)
        PutLittleEndian(identity, sim::kIdentityMarker, 4);
    PutLittleEndian(identity + 4, static_cast<uint32_t>(serial), 4);
    // The language word goes low byte first, so the default "EN" (0x454E) is stored as 0x4E at
    // byte 268 and 0x45 at byte 269.
    PutLittleEndian(identity + 268, language, 2);
    unsigned char version[6];
    // Unlike the identity fields, each version word is stored high byte first: firmware 1.2.3
    // becomes 00 01 00 02 00 03.
    for (int i = 0; i < 3; ++i) {
        version[2 * i] = static_cast<unsigned char>(firmware[i] >> 8);
        version[2 * i + 1] = static_cast<unsigned char>(firmware[i]);
    }
    // The whole flash is erased before the two pages are written, so nothing of an earlier unit
    // survives init.
    if (!session.EraseAll()
        || !session.WriteFlash(int64_t{sim::kIdentityPage} * sim::kPageSize, identity, sizeof identity)
        || !session.WriteFlash(int64_t{sim::kVersionPage} * sim::kPageSize, version, sizeof version))
        return kStateFailure;
    // The state goes back to its defaults (unplugged, powered, no faults, no auto-on) and keeps
    // only the requested battery voltage; Change then saves it.
    session.State() = UnitState{};
    session.State().battery = battery;
    session.ClearLog();
    return kDone;
}

int Status(UnitSession& session)
{
    const UnitState& s = session.State();
    unsigned char identity[sim::kPageSize];
    unsigned char version[6];
    const auto log = session.ReadLog();
    // Flash that was never written reads as erased, so before any init the status shows no marker,
    // serial -1 and language FFFF.
    if (!log || !session.ReadFlash(int64_t{sim::kIdentityPage} * sim::kPageSize, identity, sizeof identity)
        || !session.ReadFlash(int64_t{sim::kVersionPage} * sim::kPageSize, version, sizeof version))
        return kStateFailure;
    const sim::CallCounts counts = sim::CountCalls(*log);
    const auto word = [&](int i) { return static_cast<int16_t>(version[2 * i] << 8 | version[2 * i + 1]); };
    const auto flag = [](bool value) { return value ? "true" : "false"; };
    // A negative setting means off and is printed as JSON null, here and for unplug_after_writes.
    char autoOn[32] = "null";
    if (s.autoOnSeconds >= 0)
        std::snprintf(autoOn, sizeof autoOn, "%g", s.autoOnSeconds);
    const std::string unplugAfter = s.unplugAfterWrites >= 0 ? std::to_string(s.unplugAfterWrites) : "null";

    std::printf("{\n  \"plugged\": %s,\n  \"powered\": %s,\n  \"gps\": %s,\n  \"link_open\": %s,\n", flag(s.plugged),
                flag(s.powered), flag(s.gps), flag(s.linkOpen));
    std::printf("  \"battery\": %g,\n  \"auto_on_seconds\": %s,\n", s.battery, autoOn);
    std::printf("  \"firmware\": \"%d.%d.%d\",\n", word(0), word(1), word(2));
    // The language is shown as four upper-case hex digits, the form of the words that
    // LanguageFromUnitCode matches.
    std::printf("  \"identity_marker\": %s,\n  \"serial\": %d,\n  \"language\": \"%04X\",\n",
                flag(GetLittleEndian(identity, 4) == sim::kIdentityMarker),
                static_cast<int32_t>(GetLittleEndian(identity + 4, 4)),
                static_cast<unsigned>(GetLittleEndian(identity + 268, 2)));
    std::printf("  \"faults\": {\"flash\": %d, \"open\": %d, \"battery\": %d, \"unplug_after_writes\": %s},\n",
                s.failFlash, s.failOpen, s.failBattery, unplugAfter.c_str());
    std::printf("  \"calls\": {");
    const char* separator = "";
    // Every listed call is printed, with 0 for a call the log never mentions; names in the log
    // that are not in the list are not shown.
    for (const char* name : kCallNames) {
        const auto found = counts.calls.find(name);
        std::printf("%s\"%s\": %lld", separator, name,
                    static_cast<long long>(found == counts.calls.end() ? 0 : found->second));
        separator = ", ";
    }
    std::printf("},\n  \"failed_calls\": %lld\n}\n", static_cast<long long>(counts.failed));
    return kDone;
}

int Read(UnitSession& session, const std::string& offsetText, const std::string& lengthText)
{
    // Each value is first limited to the flash size, so the sum below cannot overflow; offset
    // 8388600 with length 16 ends at 8388616, past the 8388608-byte flash, and is refused.
    const auto offset = ParseInteger(offsetText, 0, sim::kFlashSize);
    const auto length = ParseInteger(lengthText, 0, sim::kFlashSize);
    if (!offset || !length || *offset + *length > sim::kFlashSize)
        return Usage("OFFSET and LENGTH must lie inside the 8 MiB flash");
    // A length of 0 is allowed and writes nothing.
    std::vector<unsigned char> bytes(static_cast<size_t>(*length));
    if (!session.ReadFlash(*offset, bytes.data(), *length))
        return kStateFailure;
    // The bytes go to stdout raw, and a short write counts as a state failure.
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? kDone : kStateFailure;
}

int Log(UnitSession& session)
{
    const auto text = session.ReadLog();
    if (!text)
        return kStateFailure;
    std::fwrite(text->data(), 1, text->size(), stdout);
    return kDone;
}

// Runs a command that changes the state, then saves it.
int Change(UnitSession& session, const std::function<int(UnitState&)>& change)
{
    // The change works on the session's copy of the state; a non-zero result returns before Save,
    // so nothing is stored for a refused command.
    const int result = change(session.State());
    if (result != kDone)
        return result;
    return session.Save() ? kDone : kStateFailure;
}

int Dispatch(UnitSession& session, const std::vector<std::string>& args)
{
    const std::string& command = args[0];
    const size_t operands = args.size() - 1;
    const auto expect = [&](size_t count) { return operands == count; };

    // init takes any number of option words, so no operand count is checked; Init parses them
    // itself, ignores the state handed to it and replaces the state through the session.
    if (command == "init")
        return Change(session, [&](UnitState&) { return Init(session, {args.begin() + 1, args.end()}); });
    // Every other command needs its exact operand count; a wrong count falls through to the final
    // usage error.
    if (command == "status" && expect(0))
        return Status(session);
    if (command == "log" && expect(0))
        return Log(session);
    if (command == "read" && expect(2))
        return Read(session, args[1], args[2]);
    if (command == "plug" && expect(0))
        return Change(session, [](UnitState& s) {
            s.plugged = true;
            return kDone;
        });
    if (command == "unplug" && expect(0))
        return Change(session, [](UnitState& s) {
            s.Unplug();
            return kDone;
        });
    if (command == "on" && expect(0))
        return Change(session, [](UnitState& s) {
            s.SwitchOn();
            return kDone;
        });
    if (command == "off" && expect(0))
        return Change(session, [](UnitState& s) {
            s.SwitchOff(sim::NowMs());
            return kDone;
        });
    // The operand is parsed before Change, so a bad value ends with the usage status and nothing
    // is saved.
    if (command == "battery" && expect(1)) {
        const auto volts = ParseNumber(args[1], 0);
        if (!volts)
            return Usage("bad battery voltage: " + args[1]);
        return Change(session, [&](UnitState& s) {
            s.battery = *volts;
            return kDone;
        });
    }
    if (command == "auto-on" && expect(1)) {
        // "off" becomes -1, meaning no automatic power-on; a number must be 0 or more.
        const auto seconds = args[1] == "off" ? std::optional<double>(-1) : ParseNumber(args[1], 0);
        if (!seconds)
            return Usage("bad delay: " + args[1]);
        return Change(session, [&](UnitState& s) {
            s.autoOnSeconds = *seconds;
            return kDone;
        });
    }
    if (command == "fail" && expect(2)) {
        // Maps each fault name to the counter it sets; an N of 0 clears that fault.
        const std::map<std::string, int32_t UnitState::*> faults = {
            {"flash", &UnitState::failFlash}, {"open", &UnitState::failOpen}, {"battery", &UnitState::failBattery}};
        const auto fault = faults.find(args[1]);
        const auto count = ParseInteger(args[2], 0, INT32_MAX);
        if (fault == faults.end() || !count)
            return Usage("expected fail flash|open|battery N");
        return Change(session, [&](UnitState& s) {
            s.*(fault->second) = static_cast<int32_t>(*count);
            return kDone;
        });
    }
    if (command == "unplug-after-writes" && expect(1)) {
        // 0 unplugs the unit at once and stores -1 (never), the same as "off"; a positive N is
        // stored as the count.
        const auto count = args[1] == "off" ? std::optional<int64_t>(-1) : ParseInteger(args[1], 0, INT32_MAX);
        if (!count)
            return Usage("bad count: " + args[1]);
        return Change(session, [&](UnitState& s) {
            if (*count == 0)
                s.Unplug();
            s.unplugAfterWrites = *count == 0 ? -1 : static_cast<int32_t>(*count);
            return kDone;
        });
    }
    return Usage("unknown command or wrong number of operands: " + command);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage("no command");
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Help is answered before the state folder is locked, so it works even when the folder cannot
    // be used.
    if (args[0] == "--help" || args[0] == "help") {
        std::fputs(kUsageText, stdout);
        return kDone;
    }
    // The lock is taken here, before the command is checked, so with an unusable folder even a bad
    // command line exits with 1 rather than 2.
    UnitSession session;
    if (!session.Ok()) {
        std::fprintf(stderr, "unitctl: cannot use the state folder %s\n", session.Folder().c_str());
        return kStateFailure;
    }
    return Dispatch(session, args);
}
