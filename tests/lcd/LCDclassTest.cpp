// Risk: LCD text or dots painted at the wrong pixels, over the gaps, or from the wrong glyph.
#include "lcd/LCDclass.h"
#include "lcd/LcdFont.h"
#include "platform/core/AnsiCodec.h"
#include "platform/forms/Colors.h"
#include "platform/forms/PictureBox.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using platform::AnsiChar;
using platform::RgbColor;

namespace {

// Three distinct colours: lit dots in kFore, unlit dots in kBack, and kPictureColor for pixels the
// panel never touched, so any pixel read back shows which of the three it is.
const int32_t kBack = RgbColor(255, 192, 128);
const int32_t kFore = 0;
const QRgb kPictureColor = qRgb(255, 0, 255);

// Left pixel of the box in 1-based column col: boxes start at x 29 and repeat every 11 pixels, so
// column 18 starts at 29 + 11 * 17 = 216 and its five two-pixel dots end at 225.
int BoxX(int col)
{
    return 29 + 11 * (col - 1);
}
// Top pixel of the box in 1-based row: rows start at y 8 and repeat every 22 pixels, and dots sit
// on every second line, so row 4 spans y 74 to 86.
int BoxY(int row)
{
    return 8 + 22 * (row - 1);
}

// The panel on a 232 x 97 surface whose background picture is one colour
// that the panel never paints, so untouched pixels stand out.
class LcdPanel : public ::testing::Test {
protected:
    // Tests that loop over cases call this again to put back an untouched picture before each
    // case.
    void SetUp() override
    {
        surface.resize(232, 97);
        surface.SetForeColor(kFore);
        surface.SetBackColor(kBack);
        QImage picture(232, 97, QImage::Format_RGB32);
        picture.fill(kPictureColor);
        surface.SetPicture(picture);
        lcd.SetLCDpicture(&surface);
    }

    // The 35 dots of one box: true where lit, read from the surface.
    std::array<std::array<bool, 5>, 7> BoxDots(int row, int col)
    {
        std::array<std::array<bool, 5>, 7> dots{};
        for (int line = 0; line < 7; ++line) {
            for (int dot = 0; dot < 5; ++dot) {
                // Samples the left pixel of each dot, then checks its right partner and that the
                // colour is lit or unlit, so a box left in the picture colour fails here.
                const int x = BoxX(col) + 2 * dot;
                const int y = BoxY(row) + 2 * line;
                const int32_t left = surface.GetPixel(x, y);
                EXPECT_EQ(left, surface.GetPixel(x + 1, y)) << "a dot is two pixels wide";
                EXPECT_TRUE(left == kFore || left == kBack) << x << "," << y;
                dots[line][dot] = left == kFore;
            }
        }
        return dots;
    }

    // Each of the seven line bytes holds five dots with the leftmost in bit 4, so dot d is bit 4 -
    // d; a code absent from the table leaves every dot false, equal to kNoDots.
    std::array<std::array<bool, 5>, 7> FontDots(int code)
    {
        std::array<std::array<bool, 5>, 7> dots{};
        for (const lcd::FontGlyph& glyph : lcd::kLcdFont) {
            if (glyph.code != code)
                continue;
            for (int line = 0; line < 7; ++line)
                for (int dot = 0; dot < 5; ++dot)
                    dots[line][dot] = (glyph.lines[line] >> (4 - dot)) & 1;
        }
        return dots;
    }

    platform::PictureBox surface;
    LCDclass lcd;
};

using Dots = std::array<std::array<bool, 5>, 7>;
const Dots kNoDots{};

} // namespace

TEST_F(LcdPanel, ARowPaintsOnlyItsDotPixels)
{
    // Twenty characters, so the row is cut to 18 and every box gets a glyph; only the first 18
    // characters are compared below.
    const QString text = "AZ09@~" + QString(AnsiChar(255)) + "Hello, World!";
    for (int row = 1; row <= 4; ++row) {
        SetUp();
        lcd.Display(row, text);
        // Both halves of every dot in the row, on even line offsets only, so the odd lines between
        // dot lines and the gaps between boxes must keep the picture colour.
        std::set<std::pair<int, int>> dotPixels;
        for (int col = 1; col <= 18; ++col)
            for (int line = 0; line < 7; ++line)
                for (int dot = 0; dot < 5; ++dot)
                    for (int half = 0; half < 2; ++half)
                        dotPixels.insert({BoxX(col) + 2 * dot + half, BoxY(row) + 2 * line});
        for (int y = 0; y < 97; ++y) {
            for (int x = 0; x < 232; ++x) {
                // Unlit dots are painted kBack, so they count as painted too; the scan demands
                // exactly the dot pixels and nothing else.
                const bool painted = surface.Image().pixel(x, y) != kPictureColor;
                ASSERT_EQ(painted, dotPixels.count({x, y}) == 1) << "row " << row << " pixel " << x << "," << y;
            }
        }
        for (int col = 1; col <= 18; ++col)
            EXPECT_EQ(BoxDots(row, col), FontDots(platform::AnsiCode(text[col - 1]))) << "column " << col;
    }
}

TEST_F(LcdPanel, TextIsPaddedOrCutToEighteenCharacters)
{
    // A row never displayed reads back empty, not as 18 blanks.
    EXPECT_EQ(lcd.Text(3), "") << "until row 3 is first displayed";
    // An empty text is padded to 18 blanks, and every box is still painted, all unlit.
    lcd.Display(2, "");
    EXPECT_EQ(lcd.Text(2), QString(18, u' '));
    for (int col = 1; col <= 18; ++col)
        EXPECT_EQ(BoxDots(2, col), kNoDots);

    lcd.Display(1, "ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_EQ(lcd.Text(1), "ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(BoxDots(1, 18), FontDots('R'));
    // BoxX(19) is 227, past the last dot pixel at 225.
    EXPECT_EQ(surface.Image().pixel(BoxX(19), BoxY(1)), kPictureColor) << "nothing past column 18";

    lcd.Display(4, "3.7 Volts");
    EXPECT_EQ(lcd.Text(4), "3.7 Volts         ");
    // Row 0 reads back empty instead of throwing, unlike rows 5 and -1 below.
    EXPECT_EQ(lcd.Text(0), "");
}

TEST_F(LcdPanel, RowsOutsideOneToFourChangeNothing)
{
    lcd.Display(1, "kept");
    const QImage before = surface.Image();
    for (int row : {0, 5, -1}) {
        lcd.Display(row, "ignored");
        EXPECT_EQ(surface.Image(), before);
    }
    EXPECT_EQ(lcd.Text(0), "");
    EXPECT_EQ(lcd.Text(1), "kept              ");
    EXPECT_THROW(lcd.Text(5), std::out_of_range);
    EXPECT_THROW(lcd.Text(-1), std::out_of_range);
}

TEST_F(LcdPanel, GlyphsThatMatter)
{
    struct Case {
        int code;
        Dots expected;
    };
    // Every dot lit for code 255, only the border for code 254.
    Dots block;
    Dots outline;
    for (int line = 0; line < 7; ++line) {
        for (int dot = 0; dot < 5; ++dot) {
            block[line][dot] = true;
            outline[line][dot] = line == 0 || line == 6 || dot == 0 || dot == 4;
        }
    }
    const Dots backslash = FontDots(92);
    // Guards the comparison of codes 2 and 92, which would otherwise pass on two empty patterns.
    ASSERT_NE(backslash, kNoDots);
    for (const Case& c : {Case{255, block}, Case{254, outline}, Case{2, backslash}, Case{92, backslash},
                          Case{32, kNoDots}, Case{128, kNoDots}, Case{3, kNoDots}, Case{160, kNoDots}}) {
        // The second character lands in column 2; a blank expected pattern then shows the box is
        // repainted in full rather than lit dots being added over what was there.
        lcd.Display(3, QString(AnsiChar(255)) + AnsiChar(c.code)); // over a full block first
        EXPECT_EQ(BoxDots(3, 2), c.expected) << "code " << c.code;
        lcd.Display(3, QString(2, AnsiChar(255)));
        lcd.Display(3, QString(AnsiChar(255)) + AnsiChar(c.code)); // a box replaces what stood there
        EXPECT_EQ(BoxDots(3, 2), c.expected) << "code " << c.code;
    }
}

TEST_F(LcdPanel, CharactersAreLookedUpByTheirWindows1252Code)
{
    // The euro sign has code 128, which the font lacks, so its box is blank; the Cyrillic letter
    // has no Windows-1252 code and shows as '?'; y-diaeresis has code 255.
    lcd.Display(1, QString(u'\u20AC') + u'\u0416' + u'\u00FF'); // euro sign (128), a letter it lacks, y-diaeresis
    EXPECT_EQ(BoxDots(1, 1), kNoDots);
    EXPECT_EQ(BoxDots(1, 2), FontDots('?'));
    EXPECT_EQ(BoxDots(1, 3), FontDots(255));
}

TEST_F(LcdPanel, RawDotsPaintSinglePixels)
{
    struct Case {
        int x, y;
        int16_t value;
        int px, py;
        int32_t color;
    };
    // A raw dot at (x, y) lands on pixel (2x + 3, 2y + 3), so (110, 43) is (223, 89); only value 1
    // paints the fore colour, and 0, -1 and 2 paint the back colour.
    for (const Case& c : {Case{1, 1, 1, 5, 5, kFore}, Case{-1, -1, 0, 1, 1, kBack}, Case{3, 3, -1, 9, 9, kBack},
                          Case{110, 43, 1, 223, 89, kFore}, Case{7, 30, 2, 17, 63, kBack}}) {
        SetUp();
        const QImage before = surface.Image();
        lcd.DisplayPoint(c.x, c.y, c.value);
        EXPECT_EQ(surface.GetPixel(c.px, c.py), c.color) << c.x << "," << c.y;
        int changed = 0;
        for (int y = 0; y < 97; ++y)
            for (int x = 0; x < 232; ++x)
                changed += surface.Image().pixel(x, y) != before.pixel(x, y);
        EXPECT_EQ(changed, 1);
    }
    const QImage before = surface.Image();
    // These map to (403, 203) and (-7, -7), both off the 232 x 97 surface.
    lcd.DisplayPoint(200, 100, 1);
    lcd.DisplayPoint(-5, -5, 1);
    EXPECT_EQ(surface.Image(), before) << "dots off the surface are dropped";
}

TEST_F(LcdPanel, BackColorErasesButKeepsTheRowTexts)
{
    // Without a picture, the erase must leave every pixel in the new back colour.
    surface.SetPicture(QImage());
    lcd.Display(1, "Lumivane v1.2.3");
    lcd.Display(4, "3.7 Volts");
    lcd.DisplayPoint(10, 10, 1);
    const int32_t level4 = RgbColor(218, 178, 150);
    // Repaints the lit dots as well, yet the stored row texts stay.
    lcd.SetBackColor(level4);
    EXPECT_EQ(lcd.BackColor(), level4);
    for (int y = 0; y < 97; ++y)
        for (int x = 0; x < 232; ++x)
            ASSERT_EQ(surface.GetPixel(x, y), level4);
    EXPECT_EQ(lcd.Text(1), "Lumivane v1.2.3   ");
    EXPECT_EQ(lcd.Text(4), "3.7 Volts         ");

    // Redisplaying the kept text lights the glyphs again and paints unlit dots in the new back
    // colour.
    lcd.Display(1, lcd.Text(1));
    EXPECT_EQ(surface.GetPixel(BoxX(2), BoxY(1) + 2 * 2), kFore) << "the u of Lumivane";
    EXPECT_EQ(surface.GetPixel(BoxX(1) + 2, BoxY(1)), level4);
}

TEST_F(LcdPanel, ClsClearsTheSurfaceAndKeepsTheTexts)
{
    lcd.Display(2, "Connected");
    // CLS puts the picture back over every box while the row texts stay.
    lcd.CLS();
    for (int col = 1; col <= 18; ++col)
        EXPECT_EQ(surface.Image().pixel(BoxX(col), BoxY(2)), kPictureColor);
    EXPECT_EQ(lcd.Text(2), "Connected         ");
}

TEST_F(LcdPanel, DisplayAndUnfreezeLeaveTheSurfaceEnabled)
{
    // Freeze disables the surface, and a Display enables it again, as Unfreeze does.
    lcd.Freeze();
    EXPECT_FALSE(surface.isEnabled());
    lcd.Unfreeze();
    EXPECT_TRUE(surface.isEnabled());
    lcd.Freeze();
    lcd.Display(1, "x");
    EXPECT_TRUE(surface.isEnabled());
}

TEST(LcdPanelWithoutSurface, DrawsNothingAndKeepsTexts)
{
    // With no surface attached, drawing calls paint nothing, but Display still stores the padded
    // text.
    LCDclass lcd;
    lcd.Display(1, "no surface");
    lcd.DisplayPoint(1, 1, 1);
    lcd.CLS();
    lcd.Unfreeze();
    EXPECT_EQ(lcd.Text(1), "no surface        ");
    EXPECT_EQ(lcd.LCDpicture(), nullptr);
}
