#include "Pictures.h"

#include "resources/UnitLayout.h"

namespace picturegen {

namespace {

using namespace resources;

// The fill repeats the tile's columns 1 to 4, so one column in four (x % 4
// == 0 on the tile) is the gap between segments.
bool IsSegmentGap(int tileColumn)
{
    return tileColumn % 4 == 0;
}

QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// A glossy cyan-to-blue segment colour for row y of 16.
QColor SegmentColour(int y)
{
    const QColor top(190, 240, 255), upper(86, 196, 246), lower(24, 128, 214), bottom(12, 70, 150);
    if (y < 7)
        return Mix(top, upper, y / 6.0);
    return Mix(lower, bottom, (y - 7) / 8.0);
}

} // namespace

QImage DrawProgressTile()
{
    QImage image(kProgressTileSize, kProgressTileSize, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        const QColor lit = SegmentColour(y);
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, IsSegmentGap(x) ? lit.darker(230) : lit);
    }
    return image;
}

QImage DrawProgressBack()
{
    // A dark groove in the bars' own navy, lit faintly from below, with the
    // segment gaps of the fill already marked.
    QImage image(kProgressBackWidth, kProgressBackHeight, QImage::Format_RGB888);
    const QColor top(2, 3, 26), middle(6, 10, 58), bottom(16, 24, 84);
    for (int y = 0; y < image.height(); ++y) {
        const double t = y / double(image.height() - 1);
        const QColor row = t < 0.5 ? Mix(top, middle, t * 2) : Mix(middle, bottom, (t - 0.5) * 2);
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, x % 4 == 3 ? row.darker(160) : row);
    }
    return image;
}

} // namespace picturegen
