#pragma once
// The forms' fonts by the names they were designed with.

#include <QFont>

namespace controls {

// "Arial" at the given size; where Arial itself is missing, its
// metric-compatible stand-in (Liberation Sans) keeps the designed text widths.
QFont ArialFont(double pointSize);

} // namespace controls
