/*
 * Upper-casing through QLocale::system, and a trim that walks inward from both ends past spaces
 * only.
 */
#include "platform/core/TextRules.h"

#include <QLocale>

namespace platform {

QString LocaleUpper(const QString& text)
{
    return QLocale::system().toUpper(text);
}

QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    // For "  a b " first stops at 2 and last at 5, giving "a b".
    return text.mid(first, last - first);
}

} // namespace platform
