/*
 * Matches a window title against a wanted one, either exactly or as the tail after a non-empty
 * prefix and ": ".
 */
#include "platform/desktop/WindowTitle.h"

namespace platform {

bool TitleShows(const QString& windowTitle, const QString& wanted)
{
    if (windowTitle == wanted)
        return true;
    const QString shown = QStringLiteral(": ") + wanted;
    return !wanted.isEmpty() && windowTitle.size() > shown.size() && windowTitle.endsWith(shown);
}

} // namespace platform
