/*
 * Formats, compares and parses three-part versions; a parse reads each part with NumberFromText,
 * so "2.10b" gives 2.10.0.
 */
#include "app/Version.h"

#include "app/NumberText.h"

#include <QStringList>

QString Version::Text() const
{
    return QStringLiteral("%1.%2.%3").arg(Major).arg(Minor).arg(Build);
}

int32_t CompareVersion(const Version& a, const Version& b)
{
    // Member pointers walk the parts in order, and the first part that differs decides.
    for (const auto part : {&Version::Major, &Version::Minor, &Version::Build}) {
        if (a.*part != b.*part)
            return a.*part > b.*part ? 1 : -1;
    }
    return 0;
}

Version ParseVersion(const QString& text)
{
    QStringList parts = text.split(u'.');
    while (parts.size() < 3)
        parts.append(QString());
    return {NumberFromText(parts[0]), NumberFromText(parts[1]), NumberFromText(parts[2])};
}
