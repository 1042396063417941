// Risk: a screen reader reads the LCD's Russian rows as a jumble of Latin letters and punctuation, or reads other
// rows changed.
#include "app/Messages.h"
#include "app/ProgramState.h"
#include "lcd/LcdReading.h"
#include "platform/core/AnsiCodec.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRussian = 5;

} // namespace

TEST(LcdReading, RussianRowsReadAsTheCataloguesWords)
{
    modLumivane.Settings.LanguageIndex = kRussian;
    for (Msg id : {Msg::Volts, Msg::Connected, Msg::NotConnected}) {
        const QString shown = GetMessage(id);
        EXPECT_NE(shown, messages::CatalogueText(kRussian, id)) << "the LCD draws this word from its own codes";
        EXPECT_EQ(lcd::ReadableText(shown), messages::CatalogueText(kRussian, id)) << int(id);
    }
    EXPECT_EQ(lcd::ReadableText(QStringLiteral("3.7 ") + GetMessage(Msg::Volts) + QStringLiteral("      ")),
              QStringLiteral("3.7 Вольт"));
    // The language code after the serial number has letters without a
    // Cyrillic look-alike, and stays Latin.
    EXPECT_EQ(lcd::ReadableText(GetMessage(Msg::SerialNumber, QStringLiteral("12345")) + QStringLiteral("-RU")),
              QStringLiteral("Серия #12345-RU"));
    modLumivane.Settings.LanguageIndex = 0;
}

TEST(LcdReading, OtherRowsReadAsShown)
{
    EXPECT_EQ(lcd::ReadableText(QStringLiteral("  Lumivane v1.2.7  ")), QStringLiteral("Lumivane v1.2.7"));
    // Latin look-alikes stay Latin in a row without the font's Cyrillic codes.
    EXPECT_EQ(lcd::ReadableText(QStringLiteral("Connected")), QStringLiteral("Connected"));
    // A word mixing them with a letter that has none keeps its Latin letters.
    EXPECT_EQ(lcd::ReadableText(QStringLiteral("Ro") + platform::AnsiChar(135)), QStringLiteral("Roн"));
}
