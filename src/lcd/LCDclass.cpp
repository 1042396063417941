/*
 * Renders the LCD panel into its picture box. The constructor turns the bit-packed font into
 * per-character dot grids once. Display stores a row's padded text and draws each of its 18 boxes
 * through DrawChar, and DisplayPoint sets single dots on a two-pixel grid from the panel's
 * top-left. Every drawing call checks for a surface first, except DrawChar, which only Display
 * calls after its own check. Row positions live in RowLeft and RowTop, set in the constructor and
 * read at each draw.
 */
#include "lcd/LCDclass.h"

#include "lcd/LcdFont.h"
#include "platform/core/AnsiCodec.h"
#include "platform/forms/PictureBox.h"

#include <stdexcept>

namespace {

// A character box starts 24 pixels right of its row's origin and the boxes
// are 11 pixels apart; its first line of dots is 3 pixels below the origin.
constexpr int kBoxOffsetX = 24;
constexpr int kBoxPitch = 11;
constexpr int kBoxOffsetY = 3;
// Each dot advances two pixels, so glyph dots and raw points sit on the same two-pixel grid.
constexpr int kDotPitch = 2;
constexpr QChar kLit = u'@';

} // namespace

LCDclass::LCDclass()
{
    LoadFont();
    // Rows sit 22 pixels apart from (5, 5): their tops are at 5, 27, 49 and 71.
    for (int row = 1; row <= kRows; ++row) {
        RowLeft[row] = 5;
        RowTop[row] = 5 + 22 * (row - 1);
    }
}

void LCDclass::SetLCDpicture(platform::PictureBox* picture)
{
    LCDpicture_ = picture;
}

int32_t LCDclass::BackColor() const
{
    return LCDpicture_ ? LCDpicture_->BackColor() : 0;
}

void LCDclass::SetBackColor(int32_t color)
{
    if (LCDpicture_)
        LCDpicture_->SetBackColor(color);
}

int32_t LCDclass::ForeColor() const
{
    return LCDpicture_ ? LCDpicture_->ForeColor() : 0;
}

void LCDclass::SetForeColor(int32_t color)
{
    if (LCDpicture_)
        LCDpicture_->SetForeColor(color);
}

QString LCDclass::Text(int32_t index) const
{
    // Index 0 passes the check and returns the never-written element, an empty string.
    if (index < 0 || index > kRows)
        throw std::out_of_range("LCD row index out of range");
    return RowText[index];
}

void LCDclass::Display(int32_t row, const QString& text)
{
    if (row < 1 || row > kRows)
        return;
    // "Hi" becomes "Hi" plus 16 spaces, and a 20-character text loses its last two. The text is
    // kept even when there is no surface.
    const QString shown = (text + QString(kColumns, u' ')).left(kColumns);
    RowText[row] = shown;
    if (!LCDpicture_)
        return;
    // The surface is disabled while the 18 boxes are drawn and is refreshed once at the end.
    LCDpicture_->setEnabled(false);
    for (int col = 1; col <= kColumns; ++col)
        DrawChar(row, col, shown[col - 1]);
    LCDpicture_->Refresh();
    LCDpicture_->setEnabled(true);
}

void LCDclass::DisplayPoint(int32_t x, int32_t y, int16_t value)
{
    if (!LCDpicture_)
        return;
    const int32_t color = value == 1 ? LCDpicture_->ForeColor() : LCDpicture_->BackColor();
    // Raw dots share row 1's origin: dot (1, 1) is pixel (5, 5), and dot (3, 2) is pixel (9, 7).
    LCDpicture_->SetPixel(RowLeft[1] + kDotPitch * (x - 1), RowTop[1] + kDotPitch * (y - 1), color);
}

void LCDclass::CLS()
{
    if (LCDpicture_)
        LCDpicture_->Cls();
}

void LCDclass::Freeze()
{
    if (LCDpicture_)
        LCDpicture_->setEnabled(false);
}

void LCDclass::Unfreeze()
{
    if (!LCDpicture_)
        return;
    LCDpicture_->Refresh();
    LCDpicture_->setEnabled(true);
}

void LCDclass::DrawChar(int32_t row, int32_t col, QChar ch)
{
    // Colours are read at each draw, so a colour change shows only on characters drawn after it.
    const int32_t lit = LCDpicture_->ForeColor();
    const int32_t unlit = LCDpicture_->BackColor();
    // Row 1, column 1 starts at (29, 8) and column 2 at (40, 8). Five two-pixel-wide dots fill 10
    // pixels, leaving a one-pixel gap before the next box.
    const int32_t x0 = RowLeft[row] + kBoxOffsetX + kBoxPitch * (col - 1);
    const int32_t y0 = RowTop[row] + kBoxOffsetY;
    const GlyphLines& glyph = Glyph[platform::AnsiCode(ch)];
    // Only the first seven lines are drawn. Each dot is two pixels wide but one pixel tall, and
    // lines are two pixels apart.
    for (int line = 0; line < 7; ++line) {
        const int32_t y = y0 + kDotPitch * line;
        for (int dot = 0; dot < 5; ++dot) {
            const int32_t color = glyph[line][dot] == kLit ? lit : unlit;
            const int32_t x = x0 + kDotPitch * dot;
            LCDpicture_->SetPixel(x, y, color);
            LCDpicture_->SetPixel(x + 1, y, color);
        }
    }
}

void LCDclass::DefineChar(int16_t code, const std::array<QString, 8>& lines)
{
    // at() throws std::out_of_range for a code outside 0 to 255.
    GlyphLines& glyph = Glyph.at(static_cast<size_t>(code));
    for (size_t line = 0; line < lines.size(); ++line) {
        // Each line is padded with spaces or cut to exactly five characters.
        const QString cell = lines[line].leftJustified(5, u' ', true);
        for (int dot = 0; dot < 5; ++dot)
            glyph[line][dot] = cell[dot];
    }
}

void LCDclass::LoadFont()
{
    for (const lcd::FontGlyph& entry : lcd::kLcdFont) {
        std::array<QString, 8> lines;
        for (size_t line = 0; line < entry.lines.size(); ++line) {
            // Bit 4 goes first, so 0x11 (binary 10001) gives "@   @".
            for (int bit = 4; bit >= 0; --bit)
                lines[line] += (entry.lines[line] >> bit) & 1 ? kLit : u' ';
        }
        // The font has seven lines, so the eighth is filled blank.
        lines[7] = QStringLiteral("     ");
        DefineChar(entry.code, lines);
    }
}
