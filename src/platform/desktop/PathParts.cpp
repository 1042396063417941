/*
 * Splits at the last slash only: "/tmp/a.txt" gives "/tmp" and "a.txt", and "/a" gives an empty
 * folder part.
 */
#include "platform/desktop/PathParts.h"

namespace platform {

QString GetDirectoryPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString GetFileNamePart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.mid(slash + 1);
}

} // namespace platform
