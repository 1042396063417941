#include "device/Flasher.h"

#include "app/Languages.h"
#include "app/Messages.h"
#include "app/NumberText.h"
#include "device/Logging.h"
#include "device/UsbMessageHandler.h"
#include "package/FYXclass.h"
#include "package/Progress.h"
#include "platform/core/FileNumbers.h"
#include "platform/core/MessageLoop.h"
#include "platform/driver/DriverLibrary.h"

#include <QList>

#include <algorithm>
#include <limits>
#include <optional>

namespace usbMessageHandler {
namespace {

namespace driver = platform::driver;

constexpr int32_t kPieceSize = 262144;
constexpr int32_t kChunkSize = 65536;
constexpr int32_t kBlocksPerChunk = kChunkSize / kFlashBlockSize;
constexpr int kTriesPerRound = 3;
constexpr int32_t kRetryButton = 1;
constexpr int kVersionPageSize = 6;

void ShowMessage(const QString& prompt)
{
    CustomMessage().ShowMsg(prompt, AppTitle(), {});
}

void ShowReadFailure(const QString& filename)
{
    ShowMessage(GetMessage(Msg::ErrorReadingFile, filename));
}

// Opens the link, runs the driver commands and closes the link. A link that
// does not open is shown (the driver gives no code here, hence "0") and runs
// nothing. An unavailable driver function is reported under `label` after the
// link is closed, and ends the program. False when either happened.
template <typename Commands>
bool WithOpenLink(const char* label, Commands commands)
{
    if (!OpenUSB()) {
        ShowMessage(GetMessage(Msg::UnableToOpenUsb, QStringLiteral("0")));
        return false;
    }
    std::optional<platform::DriverUnavailable> unavailable;
    try {
        commands();
    } catch (const platform::DriverUnavailable& error) {
        unavailable = error;
    }
    CloseUSB();
    if (unavailable)
        ReportDriverFailure(*unavailable, QString::fromLatin1(label), OnDriverFailure::EndProgram);
    return !unavailable;
}

bool AskToRetry(int64_t block)
{
    const QString prompt =
        GetMessage(Msg::ProblemFlashingBlock, block) + kLineEnd + kLineEnd + GetMessage(Msg::WouldYouLikeToRetry);
    return CustomMessage().ShowMsg(prompt, AppTitle(), {GetMessage(Msg::Retry), GetMessage(Msg::Cancel)})
           == kRetryButton;
}

// One flashCmd, tried three times, then as often as the user asks for three
// more. Needs the open link. A block beyond the driver's 32-bit numbers fails
// as a block the unit refuses.
bool WriteWithTries(int64_t block, const char* data, int32_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const bool addressable =
        block >= std::numeric_limits<int32_t>::min() && block <= std::numeric_limits<int32_t>::max();
    bool linkOpen = true;
    for (;;) {
        for (int tries = 0; addressable && linkOpen && tries < kTriesPerRound; ++tries) {
            const int32_t result = driver::flashCmd(static_cast<int32_t>(block), bytes, length);
            if (result == 0)
                return true;
            qCWarning(lcDevice, "Writing %d bytes to block %lld failed: the driver gave %d", length,
                      static_cast<long long>(block), result);
        }
        if (!addressable)
            qCWarning(lcDevice, "Block %lld lies beyond the driver's block numbers", static_cast<long long>(block));
        else if (!linkOpen)
            qCWarning(lcDevice, "The link to the unit did not open again for block %lld",
                      static_cast<long long>(block));
        if (!AskToRetry(block))
            return false;
        // The unit may have been pulled out and put back before the answer;
        // a link it dropped only works again once reopened.
        CloseUSB();
        linkOpen = OpenUSB();
    }
}

bool WriteChunk(int64_t block, const QByteArray& chunk, bool final)
{
    if (block != kDatabaseBlock || final)
        return WriteWithTries(block, chunk.constData(), static_cast<int32_t>(chunk.size()));
    // The one-byte write marks the database incomplete until the final pass;
    // the blocks after block 50 take their data now, as for any member.
    if (!WriteWithTries(kDatabaseBlock, chunk.constData(), 1))
        return false;
    const int32_t rest = static_cast<int32_t>(chunk.size()) - kFlashBlockSize;
    return rest <= 0 || WriteWithTries(kDatabaseBlock + 1, chunk.constData() + kFlashBlockSize, rest);
}

uint8_t HighByte(int32_t value)
{
    return static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}

uint8_t LowByte(int32_t value)
{
    return static_cast<uint8_t>(static_cast<uint16_t>(value) & 0xFF);
}

QList<int16_t> IncludedMembers(const FYXclass& package, bool skipDatabase)
{
    QList<int16_t> members;
    for (int16_t index = 1; index <= package.FileCount(); ++index) {
        if (!skipDatabase || package.FileBlock(index) != kDatabaseBlock)
            members.append(index);
    }
    return members;
}

// How writing ended. Only a failed read is left for the caller to show; the
// rest was shown, or asked about, where it happened.
enum class WriteEnd {
    Written,
    ReadFailed,
    Stopped, // the link did not open, the user cancelled, or the program ends
};

// The one bar of the whole flash and its running count. Members may share
// their data, so their lengths can add up past 2 GiB.
struct FlashBar {
    ProgressBar& bar;
    int64_t done = 0;
    int64_t total = 0;
};

WriteEnd SeekToMember(const FYXclass& package, int16_t index)
{
    return platform::SeekNumberedFile(package.Handle(), static_cast<int64_t>(package.FilePos(index)) - 1)
               ? WriteEnd::Written
               : WriteEnd::ReadFailed;
}

// One piece: reads `length` bytes from the current position of the open
// package file `fileNo` and writes them from `startBlock` onward within one
// opening of the link, in chunks of up to 65536 bytes, three tries each and
// then the Retry/Cancel question. Without `final`, a chunk at block 50 sends
// block 50 only its first byte and the rest of the chunk to the blocks after
// it. A refused chunk ends the piece where it is.
WriteEnd FlashBlocks(int16_t fileNo, int64_t startBlock, int32_t length, bool final)
{
    bool written = true;
    bool readFailed = false;
    const bool linked = WithOpenLink("vaneDriverFlashCmd", [&] {
        int64_t block = startBlock;
        int32_t remaining = length;
        while (remaining > 0) {
            const int32_t chunk = std::min(remaining, kChunkSize);
            const std::optional<QByteArray> data = platform::ReadNumberedFile(fileNo, chunk);
            readFailed = !data;
            written = data && WriteChunk(block, *data, final);
            if (!written)
                return;
            remaining -= chunk;
            block += chunk == kChunkSize ? kBlocksPerChunk : 1;
        }
    });
    if (!linked)
        return WriteEnd::Stopped;
    if (readFailed)
        return WriteEnd::ReadFailed;
    return written ? WriteEnd::Written : WriteEnd::Stopped;
}

// Writes one member in pieces; a database member's block 50 is written in
// full once more at the end.
WriteEnd WriteMember(const FYXclass& package, int16_t index, FlashBar& flashBar,
                     const PollRoutine& refreshBatteryVoltage)
{
    const bool database = package.FileBlock(index) == kDatabaseBlock;
    if (const WriteEnd seek = SeekToMember(package, index); seek != WriteEnd::Written)
        return seek;
    // 64-bit, as a table may place a member at any 32-bit block.
    int64_t block = package.FileBlock(index);
    int32_t remaining = package.FileLen(index);
    while (remaining > 0) {
        const int32_t piece = std::min(remaining, kPieceSize);
        // Only the database's own first write may stand in a marker for
        // block 50; any other member reaching that block writes it in full.
        if (const WriteEnd end = FlashBlocks(package.Handle(), block, piece, !database); end != WriteEnd::Written)
            return end;
        flashBar.done += piece;
        UpdateProgress(flashBar.bar, flashBar.done, flashBar.total);
        block += piece / kFlashBlockSize;
        remaining -= piece;
        refreshBatteryVoltage();
        platform::DoEvents();
    }
    if (!database)
        return WriteEnd::Written;
    // Only the member's own bytes: a short database is not padded with
    // whatever follows it in the file.
    const int32_t firstBlock = std::min(package.FileLen(index), kFlashBlockSize);
    if (const WriteEnd seek = SeekToMember(package, index); seek != WriteEnd::Written)
        return seek;
    return FlashBlocks(package.Handle(), kDatabaseBlock, firstBlock, true);
}

} // namespace

bool FlashFirmware(const QString& filename, const FlashTarget& target, bool skipDatabase, ProgressBar& bar,
                   const PollRoutine& refreshBatteryVoltage)
{
    FYXclass package;
    FlashBar flashBar{bar};
    UpdateProgress(bar, flashBar.done, flashBar.total);

    if (package.OpenFile(filename) != FYXclass::OpenResult::Opened) {
        ShowReadFailure(filename);
        return false;
    }
    if (target.UnitLanguageIndex != kAnyLanguage && FindLanguage(package.Language()) != target.UnitLanguageIndex) {
        ShowMessage(GetMessage(Msg::FirmwareLanguageMismatch));
        return false;
    }
    if (package.FyxMajor() != target.FwMajor) {
        ShowPlainMessage(QStringLiteral("Firmware Major Version Does Not Match!"), PlainMessageIcon::Critical,
                         AppTitle());
        return false;
    }

    const QList<int16_t> members = IncludedMembers(package, skipDatabase);
    int64_t length = 0;
    for (const int16_t index : members)
        length += package.FileLen(index);
    flashBar.total = RoundToInt64(static_cast<double>(length) * 1.1);

    for (const int16_t index : members) {
        if (!package.CheckCRC(index, bar, flashBar.done, flashBar.total)) {
            ShowMessage(GetMessage(Msg::CrcErrorInFile, package.Filename(index)));
            return false;
        }
        platform::DoEvents();
        refreshBatteryVoltage();
    }
    // The bar stands at the tenth of the data that checking showed; writing
    // fills the other ten elevenths.
    flashBar.done = RoundToInt64(static_cast<double>(flashBar.done) * 0.1);

    for (const int16_t index : members) {
        const WriteEnd end = WriteMember(package, index, flashBar, refreshBatteryVoltage);
        // Shown once the link is closed again.
        if (end == WriteEnd::ReadFailed)
            ShowReadFailure(filename);
        if (end != WriteEnd::Written)
            return false;
    }
    WriteVersionPage(kVersionBlock, kVersionPage, package.FyxMajor(), package.FyxMinor(), package.FyxRevision());
    package.CloseFile();
    UpdateProgress(bar, flashBar.total, flashBar.total);
    return true;
}

void WriteVersionPage(int32_t block, int32_t page, int32_t major, int32_t minor, int32_t revision)
{
    const unsigned char bytes[kVersionPageSize] = {
        HighByte(major), LowByte(major), HighByte(minor), LowByte(minor), HighByte(revision), LowByte(revision),
    };
    WithOpenLink("vaneDriverBurnPageCmd", [&] { driver::burnPageCmd(block, page, bytes, kVersionPageSize); });
}

} // namespace usbMessageHandler
