// Risk: a font table with a missing, doubled or mistyped glyph.
#include "lcd/LcdFont.h"

#include <gtest/gtest.h>

#include <set>

using lcd::kLcdFont;

TEST(LcdFont, DefinesExactlyTheExpectedCodesInAscendingOrder)
{
    // Four ranges of 3 + 96 + 7 + 95 = 201 codes.
    std::set<int> expected;
    for (auto [first, last] : {std::pair{0, 2}, {32, 127}, {130, 136}, {161, 255}})
        for (int code = first; code <= last; ++code)
            expected.insert(code);
    ASSERT_EQ(expected.size(), 201u);

    std::set<int> defined;
    int previous = -1;
    for (const lcd::FontGlyph& glyph : kLcdFont) {
        // Strictly ascending codes also rule out a doubled glyph.
        EXPECT_GT(glyph.code, previous);
        previous = glyph.code;
        defined.insert(glyph.code);
        // A line value above 0x1F would light a dot outside the five columns.
        for (uint8_t line : glyph.lines)
            EXPECT_LE(line, 0x1F) << "code " << int(glyph.code);
    }
    EXPECT_EQ(defined, expected);
}

TEST(LcdFont, SpotChecksAcrossTheGroups)
{
    // Returns the first glyph with the code, or records a failure and returns all zeros.
    auto lines = [](int code) {
        for (const lcd::FontGlyph& glyph : kLcdFont)
            if (glyph.code == code)
                return glyph.lines;
        ADD_FAILURE() << "no glyph " << code;
        return std::array<uint8_t, 7>{};
    };
    using L = std::array<uint8_t, 7>;
    EXPECT_EQ(lines(65), (L{0x04, 0x0A, 0x11, 0x11, 0x1F, 0x11, 0x11}));  // A
    EXPECT_EQ(lines(48), (L{0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}));  // slashed zero
    EXPECT_EQ(lines(136), (L{0x00, 0x00, 0x0F, 0x11, 0x0F, 0x09, 0x11})); // Cyrillic ya
    EXPECT_EQ(lines(177), (L{0x1F, 0x01, 0x05, 0x06, 0x04, 0x04, 0x08})); // katakana A
    EXPECT_EQ(lines(252), (L{0x00, 0x00, 0x1F, 0x15, 0x1F, 0x11, 0x11})); // yen ideograph
    // Codes 2 and 92 must share one glyph.
    EXPECT_EQ(lines(2), lines(92));
}
