// Risk: text crossing files, the network or the LCD is converted to the wrong bytes.
#include "platform/core/AnsiCodec.h"

#include <gtest/gtest.h>

TEST(AnsiCodec, EveryByteRoundTrips)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    const QString text = platform::FromAnsi(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(platform::ToAnsi(text), all);
}

TEST(AnsiCodec, MapsTheWindows1252Characters)
{
    EXPECT_EQ(platform::FromAnsi("\x80\x82\x88\x9f\xe9"), QString::fromUtf16(u"\u20ac\u201a\u02c6\u0178\u00e9"));
    EXPECT_EQ(platform::ToAnsi(QString::fromUtf16(u"a\u0416\u20ac\U0001F600")), QByteArray("a?\x80??"));
    EXPECT_EQ(platform::AnsiCode(QChar(0x2026)), 133);
}
