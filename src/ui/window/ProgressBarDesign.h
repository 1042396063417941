#pragma once
// The designed state of the progress panel's bars: the picturegen progress
// pictures, ImageRepStep 4, BackColour &H400000 and Value 50, the rest at the
// bar's defaults. The window reads its bars from it, and so does the flash
// benchmark, which measures the bar the user watches.

#include "controls/PropertyBag.h"

namespace ui {

controls::PropertyBag ProgressBarDesign();

} // namespace ui
