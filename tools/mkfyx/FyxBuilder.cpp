/*
 * Lays out an FYX package in memory: a fixed header, one table entry per member, then the members'
 * data back to back. BuildFyx checks the spec first. It then writes the header, and the table with
 * each entry's position, length and CRC taken from a running data offset. Last come the data in
 * member order. WriteFyx stores the result, and FyxCrc32 and PatternBytes supply checksums and
 * repeatable filler data.
 */
#include "FyxBuilder.h"

#include "package/FyxFormat.h"
#include "platform/core/AnsiCodec.h"
#include "platform/core/FileSystem.h"

#include <QtEndian>

#include <zlib.h>

#include <limits>

namespace {

void AppendInt16(QByteArray& bytes, int16_t value)
{
    char buffer[2];
    qToLittleEndian<qint16>(value, buffer);
    bytes.append(buffer, 2);
}

void AppendInt32(QByteArray& bytes, int32_t value)
{
    char buffer[4];
    qToLittleEndian<qint32>(value, buffer);
    bytes.append(buffer, 4);
}

// Text fields are fixed width: encoded, cut to length, then padded with blanks, so "ab" in a
// 4-byte field becomes "ab  ".
void AppendText(QByteArray& bytes, const QString& text, int length)
{
    QByteArray encoded = platform::ToAnsi(text).left(length);
    encoded.append(length - encoded.size(), ' ');
    bytes.append(encoded);
}

qsizetype TableSize(const QList<QByteArray>& names)
{
    qsizetype size = 0;
    // Each entry is a length byte, the name and a tail of fixed size.
    for (const QByteArray& name : names)
        size += 1 + name.size() + kFyxEntryTailSize;
    return size;
}

} // namespace

FyxBuildResult BuildFyx(const FyxPackageSpec& package)
{
    if (package.Members.size() > kFyxMaxFileCount)
        return {{}, QStringLiteral("a package holds at most %1 members").arg(kFyxMaxFileCount)};
    QList<QByteArray> names;
    qsizetype total = kFyxHeaderSize;
    for (qsizetype i = 0; i < package.Members.size(); ++i) {
        const FyxMemberSpec& member = package.Members[i];
        names.append(platform::ToAnsi(member.Name));
        if (names.last().size() > kFyxMaxNameLength)
            return {{}, QStringLiteral("member name longer than %1 bytes: %2").arg(kFyxMaxNameLength).arg(member.Name)};
        // DataOf must point to an earlier member, so its stored values exist by the time this
        // entry is written.
        if (member.DataOf && (*member.DataOf < 0 || *member.DataOf >= i))
            return {{}, QStringLiteral("member %1 shares the data of no earlier member").arg(i + 1)};
        if (!member.DataOf)
            total += member.Data.size();
    }
    total += TableSize(names);
    // Positions are written as signed 32-bit values, so the whole package must stay within that
    // range.
    if (total > std::numeric_limits<int32_t>::max())
        return {{}, QStringLiteral("package too large for 32-bit positions")};

    QByteArray bytes;
    bytes.reserve(total);
    AppendText(bytes, package.ID, kFyxIdLength);
    AppendInt16(bytes, package.Major);
    AppendInt16(bytes, package.Minor);
    AppendInt16(bytes, package.Revision);
    AppendText(bytes, package.Date, kFyxDateLength);
    AppendText(bytes, package.Time, kFyxTimeLength);
    // The member count goes into a single byte.
    bytes.append(static_cast<char>(package.Members.size()));

    // Where each member's data lies, as the table states it.
    struct StoredData {
        int32_t Pos;
        int32_t Len;
        int32_t CRC;
    };
    QList<StoredData> stored;
    qsizetype dataOffset = kFyxHeaderSize + TableSize(names);
    for (qsizetype i = 0; i < package.Members.size(); ++i) {
        const FyxMemberSpec& member = package.Members[i];
        StoredData data;
        if (member.DataOf) {
            // A member sharing data copies the earlier member's computed position, length and CRC
            // and adds no data bytes. A chain of sharers works because each value is already
            // resolved.
            data = stored[*member.DataOf];
        } else {
            // Positions are one-based: the first stored data lies at the header size plus the
            // table size plus 1.
            data = {static_cast<int32_t>(dataOffset + 1), static_cast<int32_t>(member.Data.size()),
                    static_cast<int32_t>(FyxCrc32(member.Data))};
            dataOffset += member.Data.size();
        }
        stored.append(data);
        bytes.append(static_cast<char>(names[i].size()));
        bytes.append(names[i]);
        AppendInt16(bytes, member.Major);
        AppendInt16(bytes, member.Minor);
        AppendInt16(bytes, member.Revision);
        AppendText(bytes, member.Date, kFyxDateLength);
        AppendText(bytes, member.Time, kFyxTimeLength);
        AppendInt32(bytes, member.Block);
        // A set CRC, Pos or Len replaces what the table states, but stored keeps the computed
        // values, so a later sharer gets the real ones.
        AppendInt32(bytes, member.CRC.value_or(data.CRC));
        AppendInt32(bytes, member.Pos.value_or(data.Pos));
        AppendInt32(bytes, member.Len.value_or(data.Len));
    }
    // Data follows the same order as the offsets above, skipping sharers, so each position matches
    // where its bytes land.
    for (const FyxMemberSpec& member : package.Members) {
        if (!member.DataOf)
            bytes.append(member.Data);
    }
    return {bytes, {}};
}

QString WriteFyx(const QString& path, const FyxPackageSpec& package, std::optional<qsizetype> truncateTo)
{
    FyxBuildResult built = BuildFyx(package);
    if (!built.Error.isEmpty())
        return built.Error;
    // truncate leaves the bytes whole when the length is at or beyond their size.
    if (truncateTo)
        built.Bytes.truncate(*truncateTo);
    if (!platform::WriteFileAtomically(path, built.Bytes))
        return QStringLiteral("cannot write %1").arg(path);
    return {};
}

QString FyxFileName(const QString& stem, const QString& language)
{
    // The language is upper-cased: stem "Help" with "en" gives "HelpEN.fyx".
    return stem + language.toUpper() + QStringLiteral(".fyx");
}

uint32_t FyxCrc32(const QByteArray& data)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GiB per call; packages stay below 2 GiB.
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size()));
    return static_cast<uint32_t>(crc);
}

QByteArray PatternBytes(qsizetype size, uint32_t seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    uint32_t state = seed * 2654435761u + 0x9E3779B9u;
    if (state == 0)
        state = 1; // xorshift never leaves 0
    for (qsizetype i = 0; i < size; ++i) {
        // xorshift32: cheap, and no two blocks of a member look alike
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Each byte is the top 8 bits of the state, so the same seed and size always give the same
        // bytes.
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}
