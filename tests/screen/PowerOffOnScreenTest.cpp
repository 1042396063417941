// Risk: power-off says goodbye and closes while the screen still shows the
// connected LCD in the old contrast colour instead of the welcome picture.
#include "ScreenCapture.h"
#include "WindowTestSupport.h"

#include "ui/window/LcdScreens.h"

#include "app/ProgramState.h"
#include "platform/forms/Colors.h"
#include "platform/forms/PictureBox.h"

#include <QImage>

using testsupport::CaptureScreen;
using testsupport::SameImage;
using testsupport::ScreenRectOf;
using testsupport::ShownOnScreen;

using PowerOffOnScreen = WindowTest;

TEST_F(PowerOffOnScreen, TheWelcomePictureInTheDesignedColourIsOnTheScreenWhenGoodbyeIsSaid)
{
    WriteSettings("[LUMIVANE]\r\nLcdLevel=2\r\nSoundLevel=5\r\n");
    ASSERT_EQ(unit.Ctl({"init"}), 0);
    ASSERT_EQ(unit.Ctl({"plug"}), 0);
    StartAndComplete();
    Poll();
    ASSERT_TRUE(modLumivane.Unit.Connected);
    ASSERT_TRUE(ShownOnScreen(*form));

    platform::PictureBox& lcd = Control<platform::PictureBox>("picLCD");
    // Copied now, because the live image is redrawn by power-off and would no longer show the
    // connected screen.
    const QImage connected = lcd.Image().copy();
    QImage onScreen;
    QImage drawn;
    // Runs while the goodbye is spoken, before the window closes, so both pictures are taken at
    // that moment; other phrases are ignored.
    voice->Heard = [&](const SpokenPhrase& phrase) {
        if (phrase.Text != "Goodbye")
            return;
        drawn = lcd.Image().copy();
        // The LCD's screen rectangle is the window's screen corner plus the LCD's offset in the
        // form: a window at (100,50) with the LCD at (30,40) gives (130,90).
        onScreen =
            CaptureScreen().copy(QRect(ScreenRectOf(*form).topLeft() + lcd.mapTo(form.get(), QPoint()), lcd.size()));
    };
    PressKey(resources::UnitButton::PowerOff);

    // Stays null if the press never led to "Goodbye".
    ASSERT_FALSE(drawn.isNull()) << "no goodbye";
    // Pixel (1,1) is taken as a sample of the dot grid's colour.
    EXPECT_EQ(platform::FromQRgb(drawn.pixel(1, 1)), *ui::ContrastColor(ui::kDefaultContrast))
        << "the dot grid in the level-5 colour";
    EXPECT_FALSE(SameImage(drawn, connected)) << "the welcome picture, not the connected screen";
    EXPECT_TRUE(SameImage(onScreen, drawn)) << "on the screen";
}
