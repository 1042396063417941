#pragma once
// The program's languages (index 0 EN, 1 DE, 2 IT, 3 FR, 4 ES, 5 RU; the
// index is also the message block) and the unit's language words.

#include <QString>

#include <cstdint>

// Rebuilds the language table in modLumivane.
void InitLanguages();
void AddLanguage(const QString& code);

// The index of a two-letter code in any letter case; 0 (English) when unknown.
int32_t FindLanguage(const QString& code);

// Maps the unit's language word, as four hexadecimal digits, to a language
// index; -2 means any language and -1 an unknown word.
int32_t LanguageFromUnitCode(const QString& word);

constexpr int32_t kAnyLanguage = -2;
constexpr int32_t kUnknownLanguage = -1;
