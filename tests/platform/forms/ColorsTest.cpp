// Risk: colours swapped between the platform's layout and Qt's, or system colours that do not resolve.
#include "platform/forms/Colors.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

using namespace platform;

// Checks conversion between the platform's colour integers, which hold red in the low byte, and
// Qt's QRgb, and checks how OleTranslateColor resolves values into plain RGB. For example,
// RgbColor(255, 192, 128) packs as 0x80C0FF: red 0xFF is lowest and blue 0x80 is highest.
TEST(Colors, RedIsTheLowByte)
{
    EXPECT_EQ(RgbColor(255, 192, 128), 0x80C0FF);
    EXPECT_EQ(ToQRgb(0x80C0FF), qRgb(255, 192, 128));
    EXPECT_EQ(FromQRgb(qRgb(133, 148, 201)), 0xC99485);
}

TEST(Colors, OleTranslateColorPassesRgbAndResolvesSystemColours)
{
    EXPECT_EQ(OleTranslateColor(0x400000), 0x400000);
    // A value with 0x02 in its top byte keeps only its low 24 bits.
    EXPECT_EQ(OleTranslateColor(0x02123456), 0x123456);
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(OleTranslateColor(0x8000000F), FromQRgb(palette.color(QPalette::Active, QPalette::Button).rgb()));
    EXPECT_EQ(OleTranslateColor(0x80000011), FromQRgb(palette.color(QPalette::Disabled, QPalette::ButtonText).rgb()));
    EXPECT_EQ(OleTranslateColor(0x80000012), FromQRgb(palette.color(QPalette::Active, QPalette::ButtonText).rgb()));
    // Each of these must yield no value rather than some colour.
    for (uint32_t bad : {0x80000019u, 0x8000001Fu, 0x80FFFFFFu, 0x01000005u, 0x40000000u})
        EXPECT_FALSE(OleTranslateColor(bad).has_value()) << std::hex << bad;
}
