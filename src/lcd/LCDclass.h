#pragma once
// The unit's dot-matrix LCD, drawn dot by dot into a picture box that the
// main window owns: four text rows of 18 character boxes in the LCD's own
// 5 x 7 font, and single raw dots on a finer grid. Unlit dots take the box's
// background colour and lit dots its foreground colour, read at each use.
// Drawing goes into the box's persistent image; the screen shows it at the
// refresh that ends Display, at Unfreeze, or when the window repaints.

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>

namespace platform {
class PictureBox;
}

class LCDclass {
public:
    LCDclass();

    // The drawing surface; the panel does not own it. Setting it draws
    // nothing. Without a surface every drawing call does nothing.
    platform::PictureBox* LCDpicture() const { return LCDpicture_; }
    void SetLCDpicture(platform::PictureBox* picture);

    // The surface's colours. Setting the background erases the whole surface
    // (the row texts stay for the caller to redraw).
    int32_t BackColor() const;
    void SetBackColor(int32_t color);
    int32_t ForeColor() const;
    void SetForeColor(int32_t color);

    // The 18 characters last displayed on row `index` (1 to 4); empty until
    // the row is first displayed, and always for index 0. Throws
    // std::out_of_range outside 0 to 4.
    QString Text(int32_t index) const;

    // Draws `text`, padded with spaces or cut to 18 characters, on row 1 to 4
    // and refreshes the surface; any other row is ignored.
    void Display(int32_t row, const QString& text);

    // Paints the raw dot (x, y), the pixel (2x + 3, 2y + 3): lit when `value`
    // is exactly 1, unlit otherwise. No refresh; off-surface dots are dropped.
    void DisplayPoint(int32_t x, int32_t y, int16_t value);

    // Clears the surface to its background; the row texts stay.
    void CLS();
    // Freeze disables the surface; Unfreeze refreshes it and enables it again.
    // The program only unfreezes; Freeze stays as the other half of the pair.
    void Freeze();
    void Unfreeze();

    static constexpr int kRows = 4;
    static constexpr int kColumns = 18;

private:
    // Eight lines of five dots; "@" lit, anything else unlit. The eighth line
    // is kept but never drawn.
    using GlyphLines = std::array<std::array<QChar, 5>, 8>;

    void DrawChar(int32_t row, int32_t col, QChar ch);
    void DefineChar(int16_t code, const std::array<QString, 8>& lines);
    void LoadFont();

    QPointer<platform::PictureBox> LCDpicture_;
    // Codes without a glyph keep five NUL characters a line: no dot lit.
    std::array<GlyphLines, 256> Glyph{};
    // Indexed by row 1 to 4; element 0 is unused.
    std::array<int32_t, kRows + 1> RowLeft{};
    std::array<int32_t, kRows + 1> RowTop{};
    std::array<QString, kRows + 1> RowText;
};
