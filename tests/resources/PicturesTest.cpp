// Risk: the shipped pictures break the window's outline, its pressed buttons or the sizes the window relies on.
#include "resources/ResourcePaths.h"
#include "resources/UnitLayout.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace resources;

namespace {

// Records a test failure, and returns the null image, when the file cannot be read.
QImage Load(const QString& path)
{
    QImage image(path);
    EXPECT_FALSE(image.isNull()) << path.toStdString();
    return image;
}

// ButtonRect's right and bottom lie inside the button, and QRect built from two points includes
// both corners, so the width is right - left + 1.
QRect Inclusive(const ButtonRect& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

// Every key-coloured pixel reachable from the picture's border over key-coloured pixels.
std::vector<bool> OutsideFromBorder(const QImage& image, QRgb key)
{
    // Flood fill with an explicit stack rather than recursion, over a row-major grid indexed y × w
    // + x.
    const int w = image.width(), h = image.height();
    std::vector<bool> seen(size_t(w) * h, false);
    std::vector<QPoint> stack;
    auto push = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h || seen[size_t(y) * w + x] || image.pixel(x, y) != key)
            return;
        // Marked when pushed, so each pixel enters the stack at most once.
        seen[size_t(y) * w + x] = true;
        stack.emplace_back(x, y);
    };
    // Every border pixel of the key colour seeds the fill.
    for (int x = 0; x < w; ++x) {
        push(x, 0);
        push(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        push(0, y);
        push(w - 1, y);
    }
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        push(p.x() + 1, p.y());
        push(p.x() - 1, p.y());
        push(p.x(), p.y() + 1);
        push(p.x(), p.y() - 1);
    }
    return seen;
}

// The largest per-channel difference: pixel (100, 40, 30) against (90, 45, 30) gives max(10, 5, 0)
// = 10.
int DistanceToKey(QRgb pixel, QRgb key)
{
    return std::max({std::abs(qRed(pixel) - qRed(key)), std::abs(qGreen(pixel) - qGreen(key)),
                     std::abs(qBlue(pixel) - qBlue(key))});
}

} // namespace

TEST(Pictures, HaveTheSizesAndDepthsTheWindowUses)
{
    struct Case {
        const char* path;
        QSize size;
        bool alpha;
    };
    const Case cases[] = {
        {kUnitPicture, {kUnitWidth, kUnitHeight}, false},
        {kUnitPressedPicture, {kUnitWidth, kUnitHeight}, false},
        {kWelcomePicture, {kWelcomeWidth, kWelcomeHeight}, false},
        {kProgressPicture, {kProgressTileSize, kProgressTileSize}, false},
        {kProgressBackPicture, {kProgressBackWidth, kProgressBackHeight}, false},
        {kHandCursorPicture, {kHandCursorSize, kHandCursorSize}, true},
    };
    for (const Case& c : cases) {
        const QImage image = Load(QString::fromLatin1(c.path));
        EXPECT_EQ(image.size(), c.size) << c.path;
        EXPECT_EQ(image.hasAlphaChannel(), c.alpha) << c.path;
    }
    for (int size : kIconSizes) {
        const QImage icon = Load(QString::fromLatin1(kIconPicturePattern).arg(size));
        EXPECT_EQ(icon.size(), QSize(size, size));
        EXPECT_TRUE(icon.hasAlphaChannel());
    }
}

TEST(Pictures, KeyColourMarksExactlyTheOutsideOfBothUnitPictures)
{
    const QRect lcd(kLcdLeft, kLcdTop, kLcdWidth, kLcdHeight);
    // The progress panel's labels and bars, below the collapsed height.
    const QRect panel(QPoint(65, kCollapsedHeight + 3), QPoint(kUnitWidth - 70, 440));
    for (const char* path : {kUnitPicture, kUnitPressedPicture}) {
        SCOPED_TRACE(path);
        const QImage image = Load(QString::fromLatin1(path));
        // The top-left pixel is taken as the key colour, so it must lie outside the unit.
        const QRgb key = image.pixel(0, 0);
        const std::vector<bool> outside = OutsideFromBorder(image, key);
        int holes = 0, nearKey = 0, keyInside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                const bool isKey = pixel == key;
                // A key-coloured pixel that the fill from the border never reached.
                holes += isKey && !outside[size_t(y) * image.width() + x];
                // A pixel that differs from the key yet lies within 63 of it on every channel.
                nearKey += !isKey && DistanceToKey(pixel, key) < 64;
                // The LCD, the progress panel and every button must be drawn without the key
                // colour.
                bool mustBeUnit = lcd.contains(x, y) || panel.contains(x, y);
                for (const ButtonRect& r : kButtonRects)
                    mustBeUnit = mustBeUnit || Inclusive(r).contains(x, y);
                keyInside += isKey && mustBeUnit;
            }
        }
        EXPECT_EQ(holes, 0) << "key-coloured pixels enclosed by the unit";
        EXPECT_EQ(nearKey, 0) << "pixels blended with the key colour";
        EXPECT_EQ(keyInside, 0) << "key colour in the LCD, a button or the progress panel";
        // The unit reaches the collapsed height's last row, and no further at the sides.
        EXPECT_NE(image.pixel(kUnitWidth / 2, kCollapsedHeight - 1), key);
        EXPECT_EQ(image.pixel(8, kCollapsedHeight), key);
    }
}

TEST(Pictures, PressedTwinDiffersOnlyInsideEveryButton)
{
    const QImage up = Load(QString::fromLatin1(kUnitPicture));
    const QImage pressed = Load(QString::fromLatin1(kUnitPressedPicture));
    std::vector<int> changedPerButton(kButtonCount, 0);
    int changedOutside = 0;
    for (int y = 0; y < up.height(); ++y) {
        for (int x = 0; x < up.width(); ++x) {
            if (up.pixel(x, y) == pressed.pixel(x, y))
                continue;
            // Where button rectangles overlap, the pixel counts for the later button.
            int owner = -1;
            for (int i = 0; i < kButtonCount; ++i)
                if (Inclusive(kButtonRects[i]).contains(x, y))
                    owner = i;
            if (owner < 0)
                ++changedOutside;
            else
                ++changedPerButton[owner];
        }
    }
    EXPECT_EQ(changedOutside, 0);
    for (int i = 0; i < kButtonCount; ++i)
        EXPECT_GT(changedPerButton[i], 50) << "button " << i + 1 << " is not drawn pressed";
}

TEST(Pictures, HandCursorPointsAtItsHotSpot)
{
    const QImage hand = Load(QString::fromLatin1(kHandCursorPicture));
    // The hot spot must be mostly opaque, while the pixel above it and one to its lower left must
    // be mostly transparent.
    EXPECT_GT(qAlpha(hand.pixel(kHandHotSpotX, kHandHotSpotY)), 128);
    EXPECT_LT(qAlpha(hand.pixel(kHandHotSpotX, kHandHotSpotY - 1)), 64);
    EXPECT_LT(qAlpha(hand.pixel(kHandHotSpotX - 4, kHandHotSpotY + 2)), 64);
}
