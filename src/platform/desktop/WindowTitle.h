#pragma once
// Which window titles name a wanted window: the title itself, or a viewer's
// own name before it ("xCHM v. 1.35: Lumivane Upgrade Help"), as document
// viewers title the window that shows a document.

#include <QString>

namespace platform {

// True when `windowTitle` is `wanted`, or a non-empty prefix, ": " and `wanted`.
// Letter case counts.
bool TitleShows(const QString& windowTitle, const QString& wanted);

} // namespace platform
