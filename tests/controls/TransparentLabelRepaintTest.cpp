// Risk: a transparent label given a shorter caption leaves the old text's pixels on screen instead of what lies behind.
#include "ControlImages.h"
#include "OnScreen.h"

#include "controls/Fonts.h"
#include "controls/UnicodeLabel.h"
#include "platform/forms/Colors.h"
#include "platform/forms/PictureBox.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace controls;
using namespace controls_test;
using testsupport::OnScreen;

namespace {

// Colour of the picture box behind the label; any other colour on screen is text, or text left
// behind.
const int32_t kPictureGreen = platform::RgbColor(0, 160, 0);

} // namespace

TEST(TransparentLabelRepaintTest, ShorterCaptionShowsThePictureWhereTheOldTextWas)
{
    QWidget window;
    window.resize(300, 80);
    // The picture fills the window, so green must show through wherever the label draws no text.
    auto* picture = new platform::PictureBox(&window);
    picture->resize(window.size());
    picture->SetBackColor(kPictureGreen);
    auto* label = new UnicodeLabel(&window);
    label->resize(260, 40);
    label->move(20, 20);
    label->InitProperties(AmbientProperties{"lblCaption", ArialFont(12), kButtonFace, kButtonText});
    label->SetFont(ArialFont(12));
    label->SetTransparent(true);
    label->SetCaption("WWWWWWWW");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();

    const QRgb green = platform::ToQRgb(kPictureGreen);
    const auto notGreen = [&](QRgb rgb) { return rgb != green; };
    // Bounding box of every non-green pixel under the wide caption; it must be over 100 pixels
    // wide so that the shrink below can be measured.
    const QRect wide = PixelsWhere(OnScreen(window), notGreen);
    ASSERT_GT(wide.width(), 100);

    // The one-letter caption must leave less than 20 pixels of non-green width.
    label->SetCaption("i");
    QApplication::processEvents();
    const QImage shown = OnScreen(window);
    SaveForLooking(shown, "label-shorter-caption");
    const QRect narrow = PixelsWhere(shown, notGreen);
    EXPECT_LT(narrow.width(), 20) << "old text still on screen across " << narrow.width() << " pixels";
    // Inside the old text's box, the screen must hold as many non-green pixels as a fresh Drawn of
    // the window, so nothing of the old text remains there.
    EXPECT_EQ(CountWhere(shown.copy(wide), notGreen), CountWhere(Drawn(window).copy(wide), notGreen));
}
