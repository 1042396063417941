#include "ui/window/WindowRegion.h"

#include "platform/forms/PictureBox.h"

#include <QImage>
#include <QList>
#include <QRect>

namespace ui {

QRegion RegionFromPicture(const platform::PictureBox& picture)
{
    // The persistent image read directly, row by row: the same colours
    // GetPixel gives, without a call per pixel.
    const QImage image = picture.Image().convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    if (width <= 0 || height <= 0)
        return {};
    constexpr QRgb kRgbMask = 0x00FFFFFF;
    const QRgb key = image.pixel(0, 0) & kRgbMask;
    // A run never reaches into the next row, so the rectangles are one pixel
    // high, sorted by row then column, and never touch: a region built from
    // them in one step is their union.
    QList<QRect> runs;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int start = -1;
        for (int x = 0; x < width; ++x) {
            const bool inside = (line[x] & kRgbMask) != key;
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
