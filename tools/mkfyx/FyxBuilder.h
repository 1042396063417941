#pragma once
// Builds firmware package files for the tests, the benchmarks and the demo
// (the program itself only reads them). Members' data follows the table in
// member order; positions, lengths and CRC-32s are computed unless a member
// asks for false ones, so damaged packages can be built as well.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

struct FyxMemberSpec {
    QString Name;
    int16_t Major = 0;
    int16_t Minor = 0;
    int16_t Revision = 0;
    QString Date; // blank-padded or cut to 10 characters
    QString Time; // blank-padded or cut to 8 characters
    int32_t Block = 0;
    QByteArray Data;
    // Points this member at the data of the earlier member with this index
    // (from 0): its position, length and CRC-32 become that member's and its
    // own Data is not stored, so large sound packages stay small.
    std::optional<qsizetype> DataOf;
    // Stored in place of the true values when set (damaged packages).
    std::optional<int32_t> CRC;
    std::optional<int32_t> Pos;
    std::optional<int32_t> Len;
};

struct FyxPackageSpec {
    QString ID = QStringLiteral("RS");
    int16_t Major = 0;
    int16_t Minor = 0;
    int16_t Revision = 0;
    QString Date;
    QString Time;
    QList<FyxMemberSpec> Members;
};

struct FyxBuildResult {
    QByteArray Bytes;
    QString Error; // empty on success
};

// The package file's bytes; an error for more than 255 members, a name longer
// than 255 bytes, a DataOf that names no earlier member, or a package too
// large for 32-bit positions.
FyxBuildResult BuildFyx(const FyxPackageSpec& package);

// Builds the package and writes it whole to `path`, keeping only its first
// `truncateTo` bytes when given; the error text, empty on success.
QString WriteFyx(const QString& path, const FyxPackageSpec& package,
                 std::optional<qsizetype> truncateTo = std::nullopt);

// The name a package of `language` gets: `stem` + the upper-cased code + ".fyx"
// ("out/FW_" and "en" give "out/FW_EN.fyx").
QString FyxFileName(const QString& stem, const QString& language);

// The standard CRC-32 (the value a package entry stores).
uint32_t FyxCrc32(const QByteArray& data);

// `size` bytes of a fixed pseudo-random pattern chosen by `seed`, so tests can
// rebuild a member's data to compare with what reached the unit.
QByteArray PatternBytes(qsizetype size, uint32_t seed);
