// Risk: numbers in settings and update lists are read differently from the one rule.
#include "app/NumberText.h"

#include <gtest/gtest.h>

TEST(NumberText, ReadsTheLeadingNumberRoundedHalfToEven)
{
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        // One row of cases for each rule.
        // clang-format off
        {"", 0}, {"abc", 0}, {"  42", 42}, {"-17", -17}, {"+8", 8},
        {"1200.5", 1200}, {"1201.5", 1202}, {"-2.5", -2}, {"0.5", 0}, {"1.5", 2},
        {"12abc", 12}, {"3.7V", 4}, {".5", 0}, {"1e3", 1000}, {"2E-1", 0},
        {"1e", 1}, {"1e+", 1}, {"5.", 5}, {"-", 0}, {".", 0},
        {"&H1F", 31}, {"&hff", 255}, {"&O17", 15}, {"&o8", 0}, {"&X1", 0},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
        {"1e400", 2147483647}, {"-1e400", -2147483647 - 1}, {"1e-400", 0},
        {"&HFFFFFFFFFF", 2147483647}, {"1 2", 1}, {"\t5", 0},
        // clang-format on
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberFromText(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// RoundToInt64 applies the same half-to-even rule at 64 bits, so 2524500001.5 gives 2524500002.
// Values past the range saturate at INT64_MAX or INT64_MIN.
TEST(NumberText, RoundsCountsBeyond32BitsHalfToEven)
{
    const struct {
        double value;
        int64_t expected;
    } cases[] = {
        {2524500000.5, 2524500000},         {2524500001.5, 2524500002}, {-4294967296.5, -4294967296},
        {229500000.4, 229500000},           {1e300, INT64_MAX},         {-1e300, INT64_MIN},
        {9223372036854775807.0, INT64_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt64(c.value), c.expected) << c.value;
}
