#include "lcd/LcdReading.h"

#include "platform/core/AnsiCodec.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace lcd {
namespace {

// Codes 130 to 136 of the LCD's font.
constexpr char16_t kFirstCyrillicCode = 130;
constexpr std::array<char16_t, 7> kCyrillicGlyphs{u'л', u'ь', u'т', u'д', u'и', u'н', u'я'};

// The Latin letters Russian rows draw in place of Cyrillic ones.
constexpr std::array<std::pair<char16_t, char16_t>, 18> kLookAlikes{{
    {u'A', u'А'},
    {u'B', u'В'},
    {u'C', u'С'},
    {u'E', u'Е'},
    {u'H', u'Н'},
    {u'K', u'К'},
    {u'M', u'М'},
    {u'O', u'О'},
    {u'P', u'Р'},
    {u'T', u'Т'},
    {u'X', u'Х'},
    {u'a', u'а'},
    {u'c', u'с'},
    {u'e', u'е'},
    {u'o', u'о'},
    {u'p', u'р'},
    {u'x', u'х'},
    {u'y', u'у'},
}};

std::optional<QChar> CyrillicGlyph(QChar shown)
{
    const int index = platform::AnsiCode(shown) - kFirstCyrillicCode;
    if (index < 0 || index >= int(kCyrillicGlyphs.size()))
        return std::nullopt;
    return QChar(kCyrillicGlyphs[size_t(index)]);
}

std::optional<QChar> CyrillicLookAlike(QChar latin)
{
    const auto found =
        std::find_if(kLookAlikes.begin(), kLookAlikes.end(), [latin](const auto& pair) { return pair.first == latin; });
    if (found == kLookAlikes.end())
        return std::nullopt;
    return QChar(found->second);
}

// A word of the row (its letters and the font's Cyrillic codes): all in
// Cyrillic when each of them has a Cyrillic reading, otherwise only the codes.
QString ReadWord(const QString& word)
{
    QString codesOnly;
    QString allCyrillic;
    bool cyrillic = true;
    for (const QChar shown : word) {
        const std::optional<QChar> glyph = CyrillicGlyph(shown);
        codesOnly += glyph.value_or(shown);
        const std::optional<QChar> letter = glyph ? glyph : CyrillicLookAlike(shown);
        cyrillic = cyrillic && letter;
        if (cyrillic)
            allCyrillic += *letter;
    }
    return cyrillic ? allCyrillic : codesOnly;
}

bool IsWordCharacter(QChar shown)
{
    return shown.isLetter() || CyrillicGlyph(shown);
}

} // namespace

QString ReadableText(const QString& row)
{
    const QString shown = row.trimmed();
    if (std::none_of(shown.begin(), shown.end(), [](QChar c) { return CyrillicGlyph(c).has_value(); }))
        return shown;
    QString read;
    QString word;
    for (const QChar c : shown + u' ') {
        if (IsWordCharacter(c)) {
            word += c;
            continue;
        }
        read += ReadWord(word);
        word.clear();
        read += c;
    }
    read.chop(1);
    return read;
}

} // namespace lcd
