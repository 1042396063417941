// Risk: unitctl sets up a unit whose identity or version page differs from
// what it was asked for, or a bad command line half-changes the unit.
#include "SimUnit.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Offset 786432 (1536 × 512) of the identity page, which the tests read as 512 bytes; kVersion is
// the 512-byte page just before it.
constexpr qint64 kIdentity = 1536 * 512;
constexpr qint64 kVersion = 1535 * 512;

TEST(Unitctl, InitWritesTheIdentityAndVersionPages)
{
    SimUnit unit;
    // Without a plug command the unit comes up unplugged but powered, as the status checks below
    // require.
    ASSERT_EQ(unit.Ctl({"init", "--serial", "12345", "--language", "DE", "--firmware", "1.2.7", "--battery", "3.7"}),
              0);
    const QByteArray identity = unit.ReadFlash(kIdentity, 512);
    // The four bytes after the marker hold the serial; the next test checks them against the
    // default serial 1.
    EXPECT_EQ(identity.left(8), QByteArray("\xAD\xFB\xCA\xDE\x39\x30\x00\x00", 8));
    // A two-letter language lands in bytes 268 and 269 with its letters swapped: "DE" is stored as
    // "ED".
    EXPECT_EQ(identity.mid(268, 2), QByteArray("ED"));
    // Each firmware part takes two bytes, high byte first: 1.2.7 becomes 00 01, 00 02, 00 07,
    // which is why 1.2.65536 is refused in the last test.
    EXPECT_EQ(unit.ReadFlash(kVersion, 6), QByteArray("\x00\x01\x00\x02\x00\x07", 6));

    const QJsonObject status = unit.Status();
    EXPECT_FALSE(status["plugged"].toBool());
    EXPECT_TRUE(status["powered"].toBool());
    EXPECT_DOUBLE_EQ(status["battery"].toDouble(), 3.7);
    EXPECT_EQ(status["firmware"].toString(), "1.2.7");
    EXPECT_EQ(status["serial"].toInt(), 12345);
    // Status shows the language as four hex digits of the letters as given, so "DE" reads "4445",
    // the spelling that --language 4445 also accepts.
    EXPECT_EQ(status["language"].toString(), "4445");
    EXPECT_TRUE(status["identity_marker"].toBool());
}

TEST(Unitctl, LanguageAndMarkerOptions)
{
    struct Case {
        QStringList options;
        QByteArray bytes268; // bytes 268 and 269
        bool marker;
    };
    // A two-letter language is taken as characters and a four-letter one as hex digits; both end
    // up as the same swapped pair of bytes, and --no-marker leaves the first four bytes without
    // the marker.
    const Case cases[] = {
        {{"--language", "en"}, "NE", true},
        {{"--language", "**"}, "**", true},
        {{"--language", "FFFF"}, "\xFF\xFF", true},
        {{"--language", "0000"}, QByteArray(2, '\0'), true},
        {{"--language", "4445", "--no-marker"}, "ED", false},
    };
    for (const Case& c : cases) {
        SimUnit unit;
        ASSERT_EQ(unit.Ctl(QStringList{"init"} + c.options), 0) << c.options.join(' ').toStdString();
        const QByteArray identity = unit.ReadFlash(kIdentity, 512);
        EXPECT_EQ(identity.mid(268, 2), c.bytes268) << c.options.join(' ').toStdString();
        EXPECT_EQ(identity.left(4) == QByteArray("\xAD\xFB\xCA\xDE", 4), c.marker);
        EXPECT_EQ(identity.mid(4, 4), QByteArray("\x01\x00\x00\x00", 4)) << "default serial 1";
    }
}

TEST(Unitctl, AShorterStateLeavesNothingOfTheLongerOneBehind)
{
    SimUnit unit;
    ASSERT_EQ(unit.Ctl({"init"}), 0);
    const QJsonObject fresh = unit.Status();
    // Each command stores a long or large value; the init that follows must bring the status back
    // to what a first init gave, with no field or digit left over.
    for (const QStringList& arguments : {QStringList{"battery", "3.14159265358979"},
                                         {"auto-on", "12345.678"},
                                         {"fail", "open", "1000000"},
                                         {"unplug-after-writes", "2000000000"}})
        ASSERT_EQ(unit.Ctl(arguments), 0);
    ASSERT_EQ(unit.Ctl({"init"}), 0);
    EXPECT_EQ(unit.Status(), fresh);
}

TEST(Unitctl, BadCommandLinesChangeNothing)
{
    SimUnit unit;
    // A serial of -1 is accepted, while 2147483648, one past the largest 32-bit int, is refused
    // below.
    unit.InitPlugged({"--serial", "-1"});
    const QJsonObject before = unit.Status();
    EXPECT_EQ(before["serial"].toInt(), -1);
    const QStringList bad[] = {
        {"init", "--language", "DEU"},
        {"init", "--firmware", "1.2"},
        {"init", "--firmware", "1.2.65536"},
        {"init", "--serial", "2147483648"},
        {"init", "--battery"},
        {"battery", "-1"},
        {"fail", "gps", "1"},
        {"fail", "flash", "-1"},
        {"auto-on", "soon"},
        {"read", "8388607", "2"},
        {"plug", "now"},
        {"reboot"},
    };
    // Exit code 2 marks a refused command line; the status check after the loop shows that none of
    // them changed the unit, not even partly.
    for (const QStringList& arguments : bad)
        EXPECT_EQ(unit.Ctl(arguments), 2) << arguments.join(' ').toStdString();
    EXPECT_EQ(unit.Status(), before);
}

} // namespace
