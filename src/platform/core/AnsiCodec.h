#pragma once
// The system's single-byte "ANSI" code page, fixed to Windows-1252 on every
// machine so files written here read the same anywhere.

#include <QByteArray>
#include <QString>

namespace platform {

// Every byte maps to a character (the five unassigned codes map to the C1
// controls of the same value), so decoding never fails.
QString FromAnsi(const QByteArray& bytes);

// Characters outside the code page become "?".
QByteArray ToAnsi(const QString& text);

// The code of one character, or the code of "?" when it has none.
unsigned char AnsiCode(QChar ch);

// The character with the given code.
QChar AnsiChar(unsigned char code);

} // namespace platform
