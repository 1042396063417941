// Risk: picture-box drawing that is lost, erased at the wrong moment, copied to the wrong pixels, or kept off the
// screen.
#include "OnScreen.h"

#include "platform/core/MessageLoop.h"
#include "platform/core/TickCount.h"
#include "platform/forms/Colors.h"
#include "platform/forms/PictureBox.h"

#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

using platform::PictureBox;
using platform::RgbColor;

namespace {

// Checks PictureBox as an image kept in memory that is also drawn on screen. Drawn pixels survive
// showing, repainting and resizing until Cls, which erases to the back colour and shows the
// background picture again. Colours pass in the platform layout, with red in the low byte, while
// Image() holds QRgb. Screen output is tested in steps: update() asks for a paint, DoEvents or
// Sleep delivers it, and a paced box waits a whole frame of its screen, timed by a tick source the
// test sets. The remaining tests cover clipping in SetPixel, GetPixel and BitBlt, AutoSize and
// border sizing, background pictures shared between boxes, mouse signals and cursors.
const int32_t kRed = RgbColor(255, 0, 0);
const int32_t kBlue = RgbColor(0, 0, 255);
const int32_t kGreen = RgbColor(0, 255, 0);

// Builds a two-colour checkerboard in which each pixel depends only on whether x + y is odd, so a
// copy shifted by one pixel shows wrong colours.
QImage Checker(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(10, 20, 30) : qRgb(200, 100, 50));
    return image;
}

} // namespace

TEST(PictureBox, DrawingStaysUntilClearedAndColoursUseThePlatformLayout)
{
    PictureBox box;
    box.resize(20, 10);
    box.SetBackColor(kBlue);
    box.SetPixel(3, 4, kRed);
    EXPECT_EQ(box.GetPixel(3, 4), kRed);
    // Image() holds Qt's QRgb, so the same red appears with red in the high byte of the RGB part.
    EXPECT_EQ(box.Image().pixel(3, 4), qRgb(255, 0, 0));
    box.show();
    box.Refresh();
    EXPECT_EQ(box.GetPixel(3, 4), kRed) << "showing and repainting keeps the drawing";
    // Cls erases everything drawn back to the back colour.
    box.Cls();
    EXPECT_EQ(box.GetPixel(3, 4), kBlue);
}

TEST(PictureBox, RefreshShowsTheImageOnScreen)
{
    PictureBox box;
    box.resize(8, 8);
    box.SetBackColor(kBlue);
    box.show();
    box.SetPixel(2, 2, kGreen);
    box.Refresh();
    const QImage shown = box.grab().toImage();
    // Only the RGB bytes are compared, and the alpha byte is masked off.
    EXPECT_EQ(shown.pixel(2, 2) & 0xFFFFFF, qRgb(0, 255, 0) & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(5, 5) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF);
}

TEST(PictureBox, AskedPaintReachesTheScreenAtTheNextPassOrBeforeASleep)
{
    PictureBox box;
    box.resize(8, 8);
    box.SetBackColor(kBlue);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Lets the first paint finish, so the checks below start from a settled screen.
    platform::DoEvents();
    const auto shownAt = [&](int x, int y) { return testsupport::OnScreen(box).pixel(x, y) & 0xFFFFFF; };

    box.SetPixel(2, 2, kGreen);
    box.update();
    // update() only asks for a paint, so the screen stays blue until the event loop runs.
    EXPECT_EQ(shownAt(2, 2), qRgb(0, 0, 255) & 0xFFFFFF) << "not painted at once";
    platform::DoEvents();
    EXPECT_EQ(shownAt(2, 2), qRgb(0, 255, 0) & 0xFFFFFF);

    // A pause takes no input but shows what was drawn before it.
    box.SetPixel(3, 3, kRed);
    box.update();
    // Sleep(0) paints what is waiting before it pauses, even though it handles no input.
    platform::Sleep(0);
    EXPECT_EQ(shownAt(3, 3), qRgb(255, 0, 0) & 0xFFFFFF);
}

TEST(PictureBox, APacedBoxPaintsAtMostOnceAFrameOfItsScreen)
{
    // This is a fake clock that the box reads instead of the real one, and the test moves it by
    // hand.
    int64_t now = 1'000'000;
    platform::SetTickSource([&] { return now; });
    PictureBox box;
    box.resize(8, 8);
    box.SetBackColor(kBlue);
    box.PaceToScreen();
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    platform::DoEvents();
    const auto shownAt = [&](int x, int y) { return testsupport::OnScreen(box).pixel(x, y) & 0xFFFFFF; };
    // One frame in whole milliseconds, rounded up. At 60 Hz, 1000/60 is 16.67, so the frame is 17.
    const int frameMs = static_cast<int>(std::ceil(1000 / box.screen()->refreshRate()));

    now += frameMs;
    box.SetPixel(2, 2, kGreen);
    platform::DoEvents();
    // A full frame has passed since the last paint, so the pixel shows at this pass.
    EXPECT_EQ(shownAt(2, 2), qRgb(0, 255, 0) & 0xFFFFFF) << "a frame after the last paint";
    box.SetPixel(3, 3, kRed);
    // This is one millisecond short of a frame after the last paint, so the red pixel has to wait.
    now += frameMs - 1;
    platform::DoEvents();
    EXPECT_EQ(shownAt(3, 3), qRgb(0, 0, 255) & 0xFFFFFF) << "held within the frame";
    // The last millisecond completes the frame.
    now += 1;
    platform::DoEvents();
    EXPECT_EQ(shownAt(3, 3), qRgb(255, 0, 0) & 0xFFFFFF) << "painted once the frame has passed";
    // Restores the real tick source for the tests that follow.
    platform::SetTickSource({});
}

TEST(PictureBox, BackColorErasesToTheNewColourShowingTheBackgroundPicture)
{
    PictureBox box;
    box.resize(10, 10);
    // A 4x3 picture in a 10x10 box covers only columns 0..3 and rows 0..2.
    box.SetPicture(Checker(4, 3));
    box.SetPixel(1, 1, kRed);
    box.SetPixel(8, 8, kRed);
    // Changing the back colour erases the drawing. The picture shows again under (1,1), and green
    // fills everything outside it.
    box.SetBackColor(kGreen);
    EXPECT_EQ(box.Image().pixel(1, 1), Checker(4, 3).pixel(1, 1)) << "the picture shows again";
    EXPECT_EQ(box.GetPixel(8, 8), kGreen);
    // The point (4,3) is one past the picture's last column and last row.
    EXPECT_EQ(box.GetPixel(4, 3), kGreen) << "just past the picture";
    box.SetPicture(QImage());
    EXPECT_EQ(box.GetPixel(1, 1), kGreen) << "removing the picture erases it";
}

TEST(PictureBox, OutsidePixelsAreIgnoredAndReadAsMinusOne)
{
    PictureBox box;
    box.resize(5, 5);
    box.SetBackColor(kBlue);
    // Each point lies just outside one edge of the 5x5 box.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {5, 0}, {0, 5}}) {
        box.SetPixel(x, y, kRed);
        EXPECT_EQ(box.GetPixel(x, y), -1);
    }
    // None of the outside writes leaked into the box.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(box.GetPixel(x, y), kBlue);
}

TEST(PictureBox, ImageFollowsTheSizeEvenWhileHiddenAndKeepsWhatWasDrawn)
{
    PictureBox box; // never shown, like the program's off-screen copies
    box.resize(4, 4);
    box.SetBackColor(kBlue);
    box.SetPixel(3, 3, kRed);
    // Growing the box keeps the old pixels in place and fills the new area with the back colour.
    box.resize(30, 20);
    EXPECT_EQ(box.ScaleWidth(), 30);
    EXPECT_EQ(box.ScaleHeight(), 20);
    EXPECT_EQ(box.GetPixel(3, 3), kRed);
    EXPECT_EQ(box.GetPixel(29, 19), kBlue);
}

TEST(PictureBox, AutoSizeTakesThePictureSizeAndTheBorderKeepsTheImageInside)
{
    PictureBox box;
    box.SetAutoSize(true);
    box.SetPicture(Checker(16, 9));
    EXPECT_EQ(box.size(), QSize(16, 9));
    EXPECT_EQ(box.Image(), Checker(16, 9));
    // The border adds 2 pixels on each side, taking 16x9 to 20x13, while the drawable area stays
    // 16x9.
    box.SetBorder(true);
    EXPECT_EQ(box.size(), QSize(20, 13));
    EXPECT_EQ(box.ScaleWidth(), 16);
    EXPECT_EQ(box.ScaleHeight(), 9);
}

TEST(PictureBox, BitBltCopiesTheBlockUnchangedAndClipsAtBothImages)
{
    PictureBox source;
    source.SetAutoSize(true);
    source.SetPicture(Checker(10, 10));
    source.SetPixel(4, 5, kRed);

    PictureBox target;
    target.resize(8, 8);
    target.SetBackColor(kBlue);
    // Copies a 3x2 block from source (4,5) to target (1,2). Target (x,y) takes source (x+3, y+3)
    // for x in 1..3 and y in 2..3.
    target.BitBlt(1, 2, 3, 2, source, 4, 5); // right column and bottom row exclusive
    EXPECT_EQ(target.GetPixel(1, 2), kRed);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 2 && y < 4;
            const int32_t expected = inside ? source.GetPixel(x + 3, y + 3) : kBlue;
            ASSERT_EQ(target.GetPixel(x, y), expected) << x << "," << y;
        }
    }

    target.Cls();
    // A 5x5 block from source (8,0) is placed at target (6,-1). Row -1 falls off the target's top,
    // only columns 6..7 fit the 8-wide target, and source columns 8..9 end at the 10-wide source's
    // edge. So target (6,0) takes source (8,1).
    target.BitBlt(6, -1, 5, 5, source, 8, 0); // past both edges
    EXPECT_EQ(target.GetPixel(6, 0), source.GetPixel(8, 1));
    EXPECT_EQ(target.GetPixel(7, 0), source.GetPixel(9, 1));
    EXPECT_EQ(target.GetPixel(5, 0), kBlue);
    EXPECT_EQ(target.GetPixel(7, 3), source.GetPixel(9, 4));
    // The block spans source rows 0..4, which land on target rows -1..3, so target row 4 is not
    // written.
    EXPECT_EQ(target.GetPixel(7, 4), kBlue) << "the source block ended one row up";
}

TEST(PictureBox, TheImageCanBecomeItsOwnBackgroundPicture)
{
    PictureBox box;
    box.resize(6, 6);
    box.SetBackColor(kBlue);
    box.SetPixel(2, 2, kRed);
    // The picture is taken from the current image, so drawing afterwards does not change it.
    box.SetPicture(box.Image());
    box.SetPixel(2, 2, kGreen);
    box.Cls();
    // Cls brings back the picture's red, not the green drawn after it was taken.
    EXPECT_EQ(box.GetPixel(2, 2), kRed);
}

TEST(PictureBox, DrawingOnAPictureThatFillsTheBoxLeavesThePictureAndOtherBoxesAlone)
{
    // As the window's unit picture and its hidden unpressed copy.
    PictureBox shown;
    shown.SetAutoSize(true);
    shown.SetPicture(Checker(10, 10));
    PictureBox copy;
    copy.SetAutoSize(true);
    // Both boxes start from the same picture, and drawing on one must not reach the other.
    copy.SetPicture(shown.Picture());
    const int32_t original = copy.GetPixel(3, 3);

    PictureBox pressed;
    pressed.resize(10, 10);
    pressed.SetBackColor(kGreen);
    shown.SetPixel(3, 3, kRed);
    // Copies a 2x2 green block onto (5,5)..(6,6).
    shown.BitBlt(5, 5, 2, 2, pressed, 0, 0);
    EXPECT_EQ(shown.GetPixel(3, 3), kRed);
    EXPECT_EQ(shown.GetPixel(6, 6), kGreen);
    EXPECT_EQ(copy.GetPixel(3, 3), original);
    EXPECT_EQ(copy.GetPixel(6, 6), platform::FromQRgb(Checker(10, 10).pixel(6, 6)));
    // Drawing goes to the image and leaves the picture as it was loaded.
    EXPECT_EQ(shown.Picture(), Checker(10, 10));
    shown.Cls();
    // Cls restores the picture, so the result matches the untouched copy.
    EXPECT_EQ(shown.GetPixel(3, 3), original);
    EXPECT_EQ(shown.GetPixel(6, 6), copy.GetPixel(6, 6));
}

TEST(PictureBox, MouseEventsCarryButtonShiftAndPosition)
{
    PictureBox box;
    box.resize(50, 50);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QList<platform::MouseArgs> downs, ups;
    QObject::connect(&box, &PictureBox::MouseDown, [&](const platform::MouseArgs& a) { downs.append(a); });
    QObject::connect(&box, &PictureBox::MouseUp, [&](const platform::MouseArgs& a) { ups.append(a); });
    QList<platform::MouseArgs> moves;
    QObject::connect(&box, &PictureBox::MouseMove, [&](const platform::MouseArgs& a) { moves.append(a); });
    QSignalSpy clicks(&box, &PictureBox::Click);
    QSignalSpy doubles(&box, &PictureBox::DblClick);

    QTest::mousePress(&box, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(7, 9));
    QTest::mouseRelease(&box, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(7, 9));
    ASSERT_EQ(downs.size(), 1);
    // The right button reads as 2, and Shift with Control together reads as 3.
    EXPECT_EQ(downs[0].Button, 2);
    EXPECT_EQ(downs[0].Shift, 3);
    EXPECT_FLOAT_EQ(downs[0].X, 7);
    EXPECT_FLOAT_EQ(downs[0].Y, 9);
    EXPECT_EQ(clicks.count(), 1);

    downs.clear();
    ups.clear();
    clicks.clear();
    // What the platform delivers for a double click: the second press comes
    // as the double click alone.
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(20, 20));
    // mouseDClick sends only the double-click event, which fires DblClick but not MouseDown.
    QTest::mouseDClick(&box, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(downs.size(), 1) << "the second press is the double click";
    EXPECT_EQ(doubles.count(), 1);
    // Both releases reach MouseUp.
    EXPECT_EQ(ups.size(), 2);
    // Only the first press and release make a Click.
    EXPECT_EQ(clicks.count(), 1);

    QTest::mouseMove(&box, QPoint(30, 31));
    ASSERT_FALSE(moves.isEmpty()) << "a move with no button held";
    // With no button held, Button is 0.
    EXPECT_EQ(moves.last().Button, 0);
    EXPECT_FLOAT_EQ(moves.last().X, 30);
    EXPECT_FLOAT_EQ(moves.last().Y, 31);

    box.setEnabled(false);
    downs.clear();
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(downs.isEmpty()) << "a disabled box takes no mouse input";
}

TEST(PictureBox, MousePointerShowsHourglassOrTheCustomIcon)
{
    PictureBox box;
    box.SetMousePointer(platform::MousePointer::Hourglass);
    EXPECT_EQ(box.cursor().shape(), Qt::WaitCursor);
    box.SetMousePointer(platform::MousePointer::Custom);
    EXPECT_EQ(box.cursor().shape(), Qt::ArrowCursor) << "no icon yet";
    QPixmap hand(32, 32);
    hand.fill(Qt::black);
    // A cursor made from a pixmap with its hot spot at (12,1). The Custom pointer uses it once it
    // is set.
    box.SetMouseIcon(QCursor(hand, 12, 1));
    EXPECT_EQ(box.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(box.cursor().hotSpot(), QPoint(12, 1));
    box.SetMousePointer(platform::MousePointer::Default);
    EXPECT_EQ(box.cursor().shape(), Qt::ArrowCursor);
}
