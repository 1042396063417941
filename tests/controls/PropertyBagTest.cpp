// Risk: saved properties are found under the wrong name, keep values that equal their defaults, or colours translate
// wrongly.
#include "controls/OleColor.h"
#include "controls/PropertyBag.h"
#include "platform/forms/Colors.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

using namespace controls;

TEST(PropertyBagTest, NamesMatchWithoutRegardToCaseAndDefaultsAreNotStored)
{
    // Only values that differ from their default are kept, and Names lists them in the order they
    // were written, so WordWrap, written as false with a default of false, is absent.
    PropertyBag bag;
    bag.WriteProperty("Caption", "Ok", "");
    bag.WriteProperty("WordWrap", false, false);
    bag.WriteProperty("Min", 5, 0);
    EXPECT_EQ(bag.Names(), QStringList({"Caption", "Min"}));
    EXPECT_EQ(bag.ReadProperty("CAPTION", "none").toString(), "Ok");
    EXPECT_EQ(bag.ReadProperty("min", 0).toInt(), 5);
    EXPECT_TRUE(bag.ReadProperty("WORDWRAP", true).toBool()); // not stored: the reader's default
    EXPECT_EQ(bag.ReadProperty("Missing", 42).toInt(), 42);

    // Writing under another case replaces the stored value but keeps the first spelling, as the
    // Names check below shows with "Caption".
    bag.WriteProperty("caption", "Cancel", "");
    EXPECT_EQ(bag.ReadProperty("Caption").toString(), "Cancel");
    bag.WriteProperty("MIN", 0, 0); // back to the default: dropped
    EXPECT_EQ(bag.Names(), QStringList{"Caption"});
}

TEST(PropertyBagTest, TranslateColorTakesRgbAndSystemColoursAndRefusesTheRest)
{
    // A high byte of zero passes the RGB through unchanged; a value with the high bit 0x80000000
    // set picks a system colour from the application palette.
    EXPECT_EQ(TranslateColor(0x00123456), 0x123456);
    const auto palette = [](QPalette::ColorGroup group, QPalette::ColorRole role) {
        return platform::FromQRgb(QApplication::palette().color(group, role).rgb());
    };
    EXPECT_EQ(TranslateColor(kButtonFace), palette(QPalette::Active, QPalette::Button));
    EXPECT_EQ(TranslateColor(kButtonText), palette(QPalette::Active, QPalette::ButtonText));
    EXPECT_EQ(TranslateColor(kGrayText), palette(QPalette::Disabled, QPalette::ButtonText));
    EXPECT_EQ(TranslateColor(0x80000019), -1); // index 25 names no colour
    // An index past the colour table gives -1, and so does a high byte of 0x40.
    EXPECT_EQ(TranslateColor(0x800000FF), -1);
    EXPECT_EQ(TranslateColor(0x40000000), -1);
}
