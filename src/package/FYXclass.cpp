/*
 * Opens a package under a shared file number, decodes its 27-byte header, then reads the table one
 * entry at a time: a name-length byte, then the name and a 40-byte tail in one read. Small helpers
 * pull little-endian numbers and ANSI texts out of the read buffers. ReadTable fills a local list
 * that replaces files_ only when every entry is whole and its data lies inside the file. CheckCRC
 * later seeks through the same number to a member's data and folds it into zlib's CRC-32 while
 * moving the progress bar.
 */
#include "package/FYXclass.h"

#include "app/NumberText.h"
#include "package/Progress.h"
#include "platform/core/AnsiCodec.h"
#include "platform/core/FileNumbers.h"
#include "platform/core/FileSystem.h"

#include <zlib.h>

#include <algorithm>

namespace {

// Bounds the memory each CRC read needs and sets how often the bar moves.
constexpr int32_t kCrcChunkSize = 4096;

// Builds the value from the highest byte down, so bytes 0x34, 0x12 with width 2 give 0x1234;
// callers keep at + width inside the buffer.
uint32_t LittleEndianAt(const QByteArray& bytes, int at, int width)
{
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}

// The cast reinterprets the bits, so bytes 0xFF, 0xFF read as -1.
int16_t Int16At(const QByteArray& bytes, int at)
{
    return static_cast<int16_t>(LittleEndianAt(bytes, at, 2));
}

int32_t Int32At(const QByteArray& bytes, int at)
{
    return static_cast<int32_t>(LittleEndianAt(bytes, at, 4));
}

QString TextAt(const QByteArray& bytes, int at, int length)
{
    return platform::FromAnsi(bytes.mid(at, length));
}

// Offsets: ID 0-1, versions 2, 4 and 6, Date 8-17, Time 18-25, FileCount 26, filling the 27 bytes
// exactly.
FyxHeader DecodeHeader(const QByteArray& bytes)
{
    FyxHeader header;
    header.ID = TextAt(bytes, 0, kFyxIdLength);
    header.Major = Int16At(bytes, 2);
    header.Minor = Int16At(bytes, 4);
    header.Revision = Int16At(bytes, 6);
    header.Date = TextAt(bytes, 8, kFyxDateLength);
    header.Time = TextAt(bytes, 18, kFyxTimeLength);
    header.FileCount = static_cast<uint8_t>(bytes[26]);
    return header;
}

// `bytes` holds the entry after its name-length byte: the name, then the tail.
FyxEntry DecodeEntry(const QByteArray& bytes, int nameLength)
{
    // The tail holds three 2-byte versions, 10 date and 8 time characters, then Block, CRC, Pos
    // and Len at 4 bytes each: 6 + 18 + 16 = 40.
    const int n = nameLength;
    FyxEntry entry;
    entry.Name = TextAt(bytes, 0, n);
    entry.Major = Int16At(bytes, n);
    entry.Minor = Int16At(bytes, n + 2);
    entry.Revision = Int16At(bytes, n + 4);
    entry.Date = TextAt(bytes, n + 6, kFyxDateLength);
    entry.Time = TextAt(bytes, n + 16, kFyxTimeLength);
    entry.Block = Int32At(bytes, n + 24);
    entry.CRC = Int32At(bytes, n + 28);
    entry.Pos = Int32At(bytes, n + 32);
    entry.Len = Int32At(bytes, n + 36);
    return entry;
}

// The flasher reads a member's data without further checks, so data that
// would lie before the file's start or past its end marks a damaged package.
bool DataInsideFile(const FyxEntry& entry, int64_t fileSize)
{
    // Pos counts from 1 and the sum is taken in 64 bits so no overflow; Pos 1 with Len equal to
    // the file size ends on the last byte and passes, Pos 0 fails.
    return entry.Pos >= 1 && entry.Len >= 0 && static_cast<int64_t>(entry.Pos) - 1 + entry.Len <= fileSize;
}

} // namespace

FYXclass::FYXclass()
{
    ResetHeader();
    // Slot 0 exists so indices 1 to FileCount address the list directly.
    files_.resize(1);
}

FYXclass::~FYXclass()
{
    CloseFile();
}

FYXclass::OpenResult FYXclass::OpenFile(QString filename)
{
    // Closing first frees any number still held; the reset makes a failed open show the reset
    // header.
    CloseFile();
    ResetHeader();
    // FileExists also turns away an empty path and a directory.
    if (!platform::FileExists(filename))
        return OpenResult::NoFile;
    handle_ = platform::OpenNumberedFile(filename);
    if (handle_ == 0)
        return OpenResult::NoFile;

    // A file shorter than 27 bytes gives nothing here.
    const std::optional<QByteArray> header = platform::ReadNumberedFile(handle_, kFyxHeaderSize);
    if (!header) {
        CloseFile();
        return OpenResult::NotAPackage;
    }
    header_ = DecodeHeader(*header);
    // Returning without a reset keeps the header as read, as OpenFile's contract states.
    if (header_.ID != QLatin1String("RS")) {
        CloseFile();
        return OpenResult::NotAPackage;
    }

    QList<FyxEntry> files;
    // Reading into a local list leaves files_ untouched on failure; the reset FileCount of 0 then
    // makes Entry read every index as empty.
    if (!ReadTable(files)) {
        ResetHeader();
        CloseFile();
        return OpenResult::NotAPackage;
    }
    files_ = std::move(files);
    language_ = LanguageFromFilename(filename);
    return OpenResult::Opened;
}

FYXclass::CloseResult FYXclass::CloseFile()
{
    if (handle_ == 0)
        return CloseResult::NothingOpen;
    platform::CloseNumberedFile(handle_);
    handle_ = 0;
    return CloseResult::Closed;
}

bool FYXclass::CheckCRC(int16_t index, ProgressBar& bar, int64_t& done, int64_t& total)
{
    if (handle_ == 0 || index < 1 || index > FileCount())
        return false;
    const FyxEntry& entry = Entry(index);
    // Pos counts from 1 and the seek from 0, so Pos 1 seeks to offset 0.
    if (!platform::SeekNumberedFile(handle_, static_cast<int64_t>(entry.Pos) - 1))
        return false;

    // zlib keeps the register complemented between calls, so chaining the
    // chunks from crc32(0) is the register that starts at 0xFFFFFFFF and is
    // complemented once at the end.
    uLong crc = crc32(0L, Z_NULL, 0);
    int32_t remaining = entry.Len;
    while (remaining > 0) {
        // A member of 10000 bytes is read as 4096, 4096 and 1808.
        const int32_t chunk = std::min(remaining, kCrcChunkSize);
        const std::optional<QByteArray> bytes = platform::ReadNumberedFile(handle_, chunk);
        if (!bytes)
            return false;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes->constData()), static_cast<uInt>(chunk));
        remaining -= chunk;
        // `done` runs on across members, so the bar shows the whole check rather than this member
        // alone.
        done += chunk;
        // Checking takes a tenth of each member's share of the bar.
        UpdateProgress(bar, RoundToInt64(static_cast<double>(done) * 0.1), total);
    }
    // Both sides compared as unsigned 32-bit, so a CRC stored with its top bit set still matches.
    return static_cast<uint32_t>(crc) == static_cast<uint32_t>(entry.CRC);
}

void FYXclass::ResetHeader()
{
    // "**" is not "RS", so a reset header never reads as a valid package.
    header_.ID = QStringLiteral("**");
    header_.Major = 0;
    header_.Minor = 0;
    header_.Revision = 0;
    header_.Date = QString(kFyxDateLength, u' ');
    header_.Time = QString(kFyxTimeLength, u' ');
    header_.FileCount = 0;
}

const FyxEntry& FYXclass::Entry(int16_t index) const
{
    // A static empty entry, so the reference returned for a bad index stays valid.
    static const FyxEntry none;
    // The size check matters after a wrong ID: the header's FileCount is as read while files_
    // holds only its earlier slots.
    if (index < 1 || index > FileCount() || index >= files_.size())
        return none;
    return files_[index];
}

bool FYXclass::ReadTable(QList<FyxEntry>& files)
{
    // The size is taken once and every entry is checked against it.
    const int64_t fileSize = platform::NumberedFileSize(handle_);
    // FileCount 0 gives a list of just the unused slot 0.
    files.resize(FileCount() + 1);
    for (int index = 1; index <= FileCount(); ++index) {
        const std::optional<QByteArray> nameLength = platform::ReadNumberedFile(handle_, 1);
        if (!nameLength)
            return false;
        // Read as unsigned so lengths 128-255 stay positive; n runs from 0 to 255.
        const int n = static_cast<uint8_t>(nameLength->at(0));
        // A name of 8 characters makes this read 48 bytes.
        const std::optional<QByteArray> rest = platform::ReadNumberedFile(handle_, n + kFyxEntryTailSize);
        if (!rest)
            return false;
        files[index] = DecodeEntry(*rest, n);
        // The first entry whose data lies outside the file ends the read.
        if (!DataInsideFile(files[index], fileSize))
            return false;
    }
    return true;
}

// Takes the two characters before a ".fyx" extension in any case: "de.fyx" gives "DE", while
// "x.fyx" (under 6 characters) gives "".
QString FYXclass::LanguageFromFilename(const QString& filename)
{
    // Case is folded character by character, so no locale's rules (such as a
    // dotted capital I) change the code.
    const auto upper = [](const QString& text) {
        QString result = text;
        for (QChar& ch : result)
            ch = ch.toUpper();
        return result;
    };
    constexpr qsizetype kExtensionLength = 4;
    constexpr qsizetype kCodeLength = 2;
    if (filename.size() < kExtensionLength + kCodeLength
        || upper(filename.right(kExtensionLength)) != QLatin1String(".FYX"))
        return QString();
    const QString code = filename.mid(filename.size() - kExtensionLength - kCodeLength, kCodeLength);
    // The code as the system's code page holds it.
    return platform::FromAnsi(platform::ToAnsi(upper(code)));
}
