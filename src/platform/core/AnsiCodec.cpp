/*
 * Converts one unit at a time: codes below 0x80 and from 0xA0 to 0xFF keep their value, and the 32
 * codes between go through a table. Encoding searches that table for the character and gives "?"
 * when it is absent.
 */
#include "platform/core/AnsiCodec.h"

#include <array>

namespace platform {
namespace {

// Unicode for 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int CodeOf(char16_t unicode)
{
    // Anything else, 0x80..0x9F or above 0xFF, is looked up in the table; a miss gives -1.
    if (unicode < 0x80 || (unicode >= 0xA0 && unicode <= 0xFF))
        return unicode;
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == unicode)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

QChar AnsiChar(unsigned char code)
{
    if (code >= 0x80 && code <= 0x9F)
        return QChar(kHighControls[code - 0x80]);
    return QChar(char16_t(code));
}

unsigned char AnsiCode(QChar ch)
{
    const int code = CodeOf(ch.unicode());
    // -1 from CodeOf becomes "?".
    return code < 0 ? '?' : static_cast<unsigned char>(code);
}

QString FromAnsi(const QByteArray& bytes)
{
    // One character per byte, so text and bytes always have equal lengths.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = AnsiChar(static_cast<unsigned char>(bytes[i]));
    return text;
}

QByteArray ToAnsi(const QString& text)
{
    // Every character is encoded alone, so a surrogate pair becomes two "?".
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = static_cast<char>(AnsiCode(text[i]));
    return bytes;
}

} // namespace platform
