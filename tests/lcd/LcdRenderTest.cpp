// Risk: a whole LCD screen (four rows and the battery dots) that does not land on the panel's pixel lattice.
// Set LUMIVANE_LCD_PNG to a file name to keep the rendered screen, four times enlarged, for a look.
#include "lcd/LCDclass.h"
#include "platform/core/AnsiCodec.h"
#include "platform/forms/Colors.h"
#include "platform/forms/PictureBox.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::RgbColor;

namespace {

// The battery frame and a half-full gauge, as the main window draws them.
void DrawBattery(LCDclass& lcd)
{
    // Raw dot x 10 lands on pixel 23, left of x 29 where the text boxes begin, so the divider
    // cannot touch any text box.
    for (int y = 1; y <= 43; ++y)
        lcd.DisplayPoint(10, y, 1);
    for (int y = 30; y <= 43; ++y) {
        lcd.DisplayPoint(1, y, 1);
        lcd.DisplayPoint(7, y, 1);
    }
    for (int x = 1; x <= 7; ++x) {
        lcd.DisplayPoint(x, 30, 1);
        lcd.DisplayPoint(x, 43, 1);
    }
    // No dot at x 4, leaving the gap between the two terminals.
    for (int x : {2, 3, 5, 6})
        lcd.DisplayPoint(x, 29, 1);
    for (int x = 3; x <= 5; ++x)
        for (int y = 36; y <= 41; ++y)
            lcd.DisplayPoint(x, y, 1);
    lcd.Unfreeze();
}

} // namespace

TEST(LcdRender, FourRowsAndRawDotsSitOnTheirLattices)
{
    platform::PictureBox surface;
    surface.resize(232, 97);
    surface.SetForeColor(0);
    surface.SetBackColor(RgbColor(255, 192, 128));
    LCDclass lcd;
    lcd.SetLCDpicture(&surface);
    DrawBattery(lcd);
    lcd.Display(1, "Lumivane v2.14.305");
    lcd.Display(2, "Connected");
    lcd.Display(3, "Serial #1234567-EN");
    // Nine characters plus four, one and four codes fill the row's 18 boxes exactly.
    lcd.Display(4, "Contrast " + QString(4, platform::AnsiChar(254)) + platform::AnsiChar(255)
                       + QString(4, platform::AnsiChar(254)));

    const QImage& image = surface.Image();
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (surface.GetPixel(x, y) != 0)
                continue;
            ++lit;
            // Raw dots land on odd pixels, at most 2 * 43 + 3 = 89 down, all left of the first
            // box.
            const bool rawDot = x < 29 && x % 2 == 1 && y % 2 == 1 && y <= 89;
            // Integer division picks the row from the top pixel, so the row's dot lines are the
            // even offsets from its top.
            const int row = (y - 8) / 22;
            const bool textDot = x >= 29 && x <= 225 && y >= 8 && y <= 86 && (x - 29) % 11 <= 9 && (y - 8) % 22 <= 12
                                 && (y - 8 - 22 * row) % 2 == 0;
            ASSERT_TRUE(rawDot || textDot) << "stray lit pixel " << x << "," << y;
            if (textDot) {
                // An even x offset within the box is a dot's left half, so its partner is the next
                // pixel; an odd offset pairs with the one before.
                const int partner = (x - 29) % 11 % 2 == 0 ? x + 1 : x - 1;
                ASSERT_EQ(surface.GetPixel(partner, y), 0) << "half a text dot at " << x << "," << y;
            }
        }
    }
    // Guards against a nearly blank screen passing the lattice check trivially.
    EXPECT_GT(lit, 500);
    // Each of the four rows lights at least one pixel on its top or bottom dot line.
    for (int rowTop : {8, 30, 52, 74}) {
        bool any = false;
        for (int x = 29; x <= 225 && !any; ++x)
            any = surface.GetPixel(x, rowTop) == 0 || surface.GetPixel(x, rowTop + 12) == 0;
        EXPECT_TRUE(any) << "row at " << rowTop;
    }
    // Raw dot (10, 1) is pixel (23, 5).
    EXPECT_EQ(surface.GetPixel(2 * 10 + 3, 2 * 1 + 3), 0) << "the divider's top dot";
    EXPECT_EQ(surface.GetPixel(2 * 4 + 3, 2 * 29 + 3), RgbColor(255, 192, 128)) << "the gap between the terminals";

    QTemporaryDir dir;
    const QByteArray wanted = qgetenv("LUMIVANE_LCD_PNG");
    // Without the variable, the PNG goes into the temporary folder, which is removed when the test
    // ends.
    const QString path = wanted.isEmpty() ? dir.filePath("lcd.png") : QString::fromLocal8Bit(wanted);
    EXPECT_TRUE(image.scaled(image.size() * 4).save(path, "PNG"));
}
