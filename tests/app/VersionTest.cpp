// Risk: versions are read, written or ordered otherwise than the settings file and the update lists mean them.
#include "app/Version.h"

#include <gtest/gtest.h>

#include <climits>

// ParseVersion reads the first three dot-separated parts by the number rule. A missing or
// unreadable part becomes 0 ("x8" reads as 0), a fourth part is dropped, &H10 reads as 16 and a
// minus sign is kept. Text writes the three parts back as major.minor.build.
TEST(Version, ParsingTakesExactlyThreePartsAndTheTextWritesThemBack)
{
    const struct {
        const char* text;
        const char* read;
    } cases[] = {
        {"", "0.0.0"},      {"1.2", "1.2.0"},  {"1.2.3.4", "1.2.3"},   {"2.5.300", "2.5.300"},
        {"a.b.c", "0.0.0"}, {"1..3", "1.0.3"}, {" 7 .x8. 9", "7.0.9"}, {"-1.2.&H10", "-1.2.16"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseVersion(QString::fromLatin1(c.text)).Text(), QLatin1String(c.read)) << c.text;
}

// Parts compare as signed numbers in order, so the first part that differs decides. Each case is
// also checked reversed and against ==.
TEST(Version, OrdersByMajorThenMinorThenBuildSigned)
{
    const struct {
        Version a;
        Version b;
        int expected; // -1, 0 or 1, as a against b
    } cases[] = {
        {{1, 2, 3}, {1, 2, 3}, 0},  {{2, 0, 0}, {1, 9, 9}, 1},
        {{1, 0, 0}, {2, 0, 0}, -1}, {{1, 3, 0}, {1, 2, 9}, 1},
        {{1, 2, 9}, {1, 3, 0}, -1}, {{1, 2, 4}, {1, 2, 3}, 1},
        {{1, 2, 2}, {1, 2, 3}, -1}, {{-1, 0, 0}, {0, 0, 0}, -1},
        {{0, 0, 0}, {0, 0, -5}, 1}, {{INT32_MIN, 0, 0}, {INT32_MAX, 0, 0}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.a.Text() + QStringLiteral(" against ") + c.b.Text()).toStdString());
        EXPECT_EQ(CompareVersion(c.a, c.b), c.expected);
        EXPECT_EQ(CompareVersion(c.b, c.a), -c.expected);
        EXPECT_EQ(c.a == c.b, c.expected == 0);
    }
}
