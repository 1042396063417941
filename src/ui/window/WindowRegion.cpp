#include "ui/window/WindowRegion.h"

#include "platform/forms/PictureBox.h"

#include <QList>
#include <QRect>

namespace ui {

QRegion RegionFromPicture(const platform::PictureBox& picture)
{
    const int width = picture.ScaleWidth();
    const int height = picture.ScaleHeight();
    if (width <= 0 || height <= 0)
        return {};
    const int32_t key = picture.GetPixel(0, 0);
    // A run never reaches into the next row, so the rectangles are one pixel
    // high, sorted by row then column, and never touch: a region built from
    // them in one step is their union.
    QList<QRect> runs;
    for (int y = 0; y < height; ++y) {
        int start = -1;
        for (int x = 0; x < width; ++x) {
            const bool inside = picture.GetPixel(x, y) != key;
            if (inside && start < 0) {
                start = x;
            } else if (!inside && start >= 0) {
                runs.append(QRect(start, y, x - start, 1));
                start = -1;
            }
        }
        if (start >= 0)
            runs.append(QRect(start, y, width - start, 1));
    }
    QRegion region;
    region.setRects(runs.constData(), static_cast<int>(runs.size()));
    return region;
}

} // namespace ui
