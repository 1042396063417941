#pragma once
// What a row of the LCD says to someone who cannot see it. The LCD's font
// has no Cyrillic capitals: Russian rows draw Cyrillic letters from its own
// codes 130 to 136 and the rest from the Latin letters that look the same.

#include <QString>

namespace lcd {

// The row as read, without the blanks at either end: the font's Cyrillic
// codes as their letters, and in a row that has any, each word made only of
// those and Latin look-alikes as the Cyrillic word it shows ("Bo" and codes
// 130 to 132 read "Вольт"). Other codes read as the code page has them.
QString ReadableText(const QString& row);

} // namespace lcd
