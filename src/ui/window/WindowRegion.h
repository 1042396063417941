#pragma once
// The window's outline cut from a picture: every pixel whose colour differs
// from the key colour, the colour of pixel (0, 0).

#include <QRegion>

namespace platform {
class PictureBox;
}

namespace ui {

// Runs of non-key pixels, row by row, joined into one region (pixels of the
// picture box's image). Empty when the picture holds no other colour, which
// leaves a window rectangular.
QRegion RegionFromPicture(const platform::PictureBox& picture);

} // namespace ui
