#pragma once
// Reads a firmware package: opens the file, decodes the header and the file
// table, takes the package's language from the file name, and checks a
// member's CRC-32 while driving a progress bar. The file stays open under the
// number `Handle()`, through which the flasher seeks and reads member data
// (platform/core/FileNumbers.h); the reader and the flasher share its position.

#include "app/UserInterface.h"
#include "package/FyxFormat.h"

#include <QList>
#include <QString>

#include <cstdint>

class FYXclass {
public:
    enum class OpenResult : int32_t {
        Opened = 0,
        NotAPackage = 1, // no "RS", or a damaged header or table
        NoFile = 2,      // missing, or cannot be opened
    };
    enum class CloseResult : int32_t { Closed = 0, NothingOpen = 3 };

    FYXclass();
    ~FYXclass();
    FYXclass(const FYXclass&) = delete;
    FYXclass& operator=(const FYXclass&) = delete;

    QString Language() const { return language_; }
    int16_t Handle() const { return handle_; }

    // The header and file table as read, all of them, so a package can be
    // inspected whole; the flasher itself needs the version, the blocks,
    // positions and lengths.
    QString FyxID() const { return header_.ID; }
    int16_t FyxMajor() const { return header_.Major; }
    int16_t FyxMinor() const { return header_.Minor; }
    int16_t FyxRevision() const { return header_.Revision; }
    QString FyxDate() const { return header_.Date; }
    QString FyxTime() const { return header_.Time; }
    int16_t FileCount() const { return header_.FileCount; }

    // Entries are numbered 1 to FileCount(); other indices read as an empty
    // entry.
    QString Filename(int16_t index) const { return Entry(index).Name; }
    int32_t FileBlock(int16_t index) const { return Entry(index).Block; }
    int32_t FilePos(int16_t index) const { return Entry(index).Pos; }
    int32_t FileLen(int16_t index) const { return Entry(index).Len; }
    int32_t FileCRC(int16_t index) const { return Entry(index).CRC; }
    int16_t FileMajor(int16_t index) const { return Entry(index).Major; }
    int16_t FileMinor(int16_t index) const { return Entry(index).Minor; }
    int16_t FileRevision(int16_t index) const { return Entry(index).Revision; }
    QString FileDate(int16_t index) const { return Entry(index).Date; }
    QString FileTime(int16_t index) const { return Entry(index).Time; }

    // Closes any open file, then opens and decodes `filename`. When Opened the
    // file stays open, positioned after the table. Otherwise it is closed and
    // the header holds its reset values ("**", zeros, blanks), except after a
    // wrong ID, when it holds the header as read. A header or table cut short,
    // or an entry whose data lies outside the file, is NotAPackage.
    OpenResult OpenFile(QString filename);

    // NothingOpen when no file was open.
    CloseResult CloseFile();

    // Checks member `index`'s CRC-32, reading its data in chunks of 4096 bytes.
    // After each chunk `done` (the caller's running count) grows by the chunk
    // and the bar shows done x 0.1 of `total`. False when no file is open, the
    // index is out of range, a read fails or the CRC differs. Leaves the file
    // positioned after the member's data.
    bool CheckCRC(int16_t index, ProgressBar& bar, int64_t& done, int64_t& total);

private:
    void ResetHeader();
    const FyxEntry& Entry(int16_t index) const;
    bool ReadTable(QList<FyxEntry>& files);
    static QString LanguageFromFilename(const QString& filename);

    FyxHeader header_;
    QList<FyxEntry> files_; // slot 0 is never filled
    QString language_;
    int16_t handle_ = 0;
};
