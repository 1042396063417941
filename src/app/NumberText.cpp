/*
 * Reads the leading number of a string and rounds it to a signed integer. LeadingNumber skips
 * blanks, then reads either an &H or &O prefix, whose digits RadixNumber sums, or a decimal run of
 * sign, digits, fraction and exponent, which std::from_chars converts. RoundHalfEvenClamped turns
 * the double into an int32_t or int64_t, and NumberFromText chains the two.
 */
#include "app/NumberText.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

bool IsDigit(QChar ch, int base)
{
    const char16_t c = ch.unicode();
    if (base == 8)
        return c >= u'0' && c <= u'7';
    if (base == 16)
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    return c >= u'0' && c <= u'9';
}

double RadixNumber(const QString& text, qsizetype pos, int base)
{
    double value = 0;
    // The sum is kept in a double, so long digit runs never overflow but lose exactness past 53
    // bits; "&H1F" gives 1*16+15 = 31, and no sign is read after the prefix.
    for (; pos < text.size() && IsDigit(text[pos], base); ++pos)
        value = value * base + QString(text[pos]).toInt(nullptr, base);
    return value;
}

qsizetype SkipDigits(const QString& text, qsizetype pos)
{
    while (pos < text.size() && IsDigit(text[pos], 10))
        ++pos;
    return pos;
}

} // namespace

double LeadingNumber(const QString& text)
{
    qsizetype pos = 0;
    // Only spaces are skipped, so a leading tab ends the scan and gives 0.
    while (pos < text.size() && text[pos] == u' ')
        ++pos;

    if (pos + 1 < text.size() && text[pos] == u'&') {
        const QChar prefix = text[pos + 1].toUpper();
        if (prefix == u'H')
            return RadixNumber(text, pos + 2, 16);
        if (prefix == u'O')
            return RadixNumber(text, pos + 2, 8);
        // An "&" followed by any other character gives 0, while a lone trailing "&" falls through
        // to the decimal scan, which also finds no digits.
        return 0;
    }

    const qsizetype start = pos;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
        ++pos;
    const qsizetype intStart = pos;
    pos = SkipDigits(text, pos);
    bool hasDigits = pos > intStart;
    if (pos < text.size() && text[pos] == u'.') {
        const qsizetype fracStart = pos + 1;
        const qsizetype fracEnd = SkipDigits(text, fracStart);
        hasDigits = hasDigits || fracEnd > fracStart;
        pos = fracEnd;
    }
    // A sign or a point alone gives 0; ".5" and "5." both count, as 0.5 and 5.
    if (!hasDigits)
        return 0;
    if (pos < text.size() && (text[pos] == u'e' || text[pos] == u'E')) {
        qsizetype expPos = pos + 1;
        if (expPos < text.size() && (text[expPos] == u'+' || text[expPos] == u'-'))
            ++expPos;
        const qsizetype expEnd = SkipDigits(text, expPos);
        // The exponent is taken only when digits follow it, so "2e" and "2e+" read as 2.
        if (expEnd > expPos)
            pos = expEnd;
    }
    const QByteArray digits = text.mid(start, pos - start).toLatin1();
    const char* first = digits.constData();
    // std::from_chars rejects a leading '+', so it is stepped over; a '-' is left for from_chars
    // to read.
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, digits.constData() + digits.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large gives the infinity of its sign (clamped later), too small 0.
        const bool tiny = digits.contains("e-") || digits.contains("E-");
        const bool negative = digits.startsWith('-');
        value = tiny ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
    }
    return value;
}

namespace {

// Nearest, halves to even; beyond T's range clamps to its ends, NaN gives 0.
template <typename T>
T RoundHalfEvenClamped(double value)
{
    if (std::isnan(value))
        return 0;
    const int saved = std::fegetround();
    // The rounding mode is set to nearest for nearbyint and then restored, so callers keep their
    // own mode; 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(saved);
    // Both ends are exact as doubles except the 64-bit top, which becomes
    // 2^63: anything that high is out of range too.
    if (rounded >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return static_cast<T>(rounded);
}

} // namespace

int32_t RoundToInt32(double value)
{
    return RoundHalfEvenClamped<int32_t>(value);
}

int64_t RoundToInt64(double value)
{
    return RoundHalfEvenClamped<int64_t>(value);
}

int32_t NumberFromText(const QString& text)
{
    return RoundToInt32(LeadingNumber(text));
}
