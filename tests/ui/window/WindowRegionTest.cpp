// Risk: the window's outline leaks key-coloured pixels, loses the unit's own
// pixels, or carries a run into the next row.
#include "ui/window/WindowRegion.h"

#include "platform/forms/PictureBox.h"
#include "resources/ResourcePaths.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

constexpr QRgb kKey = qRgb(255, 0, 255);
constexpr QRgb kBody = qRgb(40, 40, 40);

// A picture from rows of text: '.' is the key colour, anything else the body.
QImage PictureFrom(const QStringList& rows)
{
    QImage image(rows.isEmpty() ? 0 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
                 QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rows[y][x] == u'.' ? kKey : kBody);
    }
    return image;
}

QRegion RegionOf(const QImage& image)
{
    platform::PictureBox box;
    box.SetAutoSize(true);
    box.SetPicture(image);
    return ui::RegionFromPicture(box);
}

// The pixels of the picture that differ from pixel (0, 0), one by one.
QRegion ExpectedRegion(const QImage& image)
{
    QRegion expected;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(0, 0))
                expected += QRect(x, y, 1, 1);
        }
    }
    return expected;
}

} // namespace

TEST(RegionFromPicture, CoversExactlyThePixelsThatDifferFromTheKey)
{
    const QList<QStringList> pictures = {
        {"....", ".##.", "...."}, // one block inside
        {"..##", "..##", "#..."}, // runs reaching the right edge end there
        {".#.#", "#.#.", ".#.#"}, // single pixels, none touching in a row
        {"....", "####", "...."}, // a full row
        {"..#", "...", "#.."},    // rows without any run between
    };
    for (const QStringList& rows : pictures) {
        SCOPED_TRACE(rows.join(u'/').toStdString());
        const QImage image = PictureFrom(rows);
        const QRegion region = RegionOf(image);
        EXPECT_TRUE((region ^ ExpectedRegion(image)).isEmpty());
    }
}

TEST(RegionFromPicture, ARunAtTheRightEdgeDoesNotSpillIntoTheNextRow)
{
    const QRegion region = RegionOf(PictureFrom({".###", "....", "..##"}));
    EXPECT_TRUE(region.contains(QPoint(3, 0)));
    EXPECT_FALSE(region.contains(QPoint(0, 1)));
    EXPECT_FALSE(region.contains(QPoint(3, 1)));
    EXPECT_TRUE(region.contains(QPoint(2, 2)));
    EXPECT_EQ(region.boundingRect(), QRect(1, 0, 3, 3));
}

TEST(RegionFromPicture, APictureOfTheKeyColourAloneGivesNoRegion)
{
    EXPECT_TRUE(RegionOf(PictureFrom({"...", "..."})).isEmpty());
    EXPECT_TRUE(RegionOf(PictureFrom({"."})).isEmpty());
}

TEST(RegionFromPicture, APictureWithoutPixelsGivesNoRegion)
{
    EXPECT_TRUE(RegionOf(QImage()).isEmpty());
    platform::PictureBox box;
    box.resize(10, 0);
    EXPECT_TRUE(ui::RegionFromPicture(box).isEmpty());
}

TEST(RegionFromPicture, TheUnitPictureGivesItsOutline)
{
    const QImage unit(QString::fromLatin1(resources::kUnitPicture));
    ASSERT_FALSE(unit.isNull());
    const QRegion region = RegionOf(unit);
    EXPECT_TRUE((region ^ ExpectedRegion(unit)).isEmpty());
}
