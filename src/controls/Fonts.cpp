/*
 * Builds Arial fonts at a point size, with Liberation Sans registered once as Arial's substitute.
 */
#include "controls/Fonts.h"

namespace controls {

QFont ArialFont(double pointSize)
{
    // Initialised once, on the first call, before any font is built.
    static const bool substituted = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)substituted;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace controls
