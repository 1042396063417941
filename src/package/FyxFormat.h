#pragma once
// The firmware package file (".fyx"): a 27-byte header, then FileCount table
// entries of 41 + n bytes (n = the member's name length), then the members'
// data wherever the entries' Pos and Len put it. Numbers are little-endian,
// texts fixed-length single-byte ANSI without terminator.

#include <QString>

#include <cstdint>

inline constexpr int kFyxHeaderSize = 27;
inline constexpr int kFyxIdLength = 2;
inline constexpr int kFyxDateLength = 10;
inline constexpr int kFyxTimeLength = 8;
// An entry after its one-byte name length and its name.
inline constexpr int kFyxEntryTailSize = 40;
inline constexpr int kFyxMaxNameLength = 255;
inline constexpr int kFyxMaxFileCount = 255;

struct FyxHeader {
    QString ID; // "RS" in a valid package
    int16_t Major = 0;
    int16_t Minor = 0;
    int16_t Revision = 0;
    QString Date; // 10 characters
    QString Time; // 8 characters
    uint8_t FileCount = 0;
};

struct FyxEntry {
    QString Name;
    int32_t Block = 0; // flash block (16 KiB units) where the data begins
    int32_t Pos = 0;   // position of the first data byte, counted from 1
    int32_t Len = 0;
    int32_t CRC = 0; // CRC-32 of the data, compared bit for bit
    int16_t Major = 0;
    int16_t Minor = 0;
    int16_t Revision = 0;
    QString Date; // 10 characters
    QString Time; // 8 characters
};
