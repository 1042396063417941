/*
 * Keeps the language table in modLumivane, each entry pairing that catalogue block's own language
 * name with a two-letter code, and maps codes and unit words to table indexes.
 */
#include "app/Languages.h"

#include "app/Messages.h"
#include "app/ProgramState.h"

void InitLanguages()
{
    modLumivane.Languages.clear();
    for (const char* code : {"EN", "DE", "IT", "FR", "ES", "RU"})
        AddLanguage(QString::fromLatin1(code));
}

void AddLanguage(const QString& code)
{
    // The new entry's index is the count before appending, so its name comes from the catalogue
    // block with that index.
    const int index = modLumivane.LanguageCount();
    modLumivane.Languages.append({messages::CatalogueText(index, Msg::LanguageName), code});
}

int32_t FindLanguage(const QString& code)
{
    const QString wanted = code.toUpper();
    for (int i = 0; i < modLumivane.LanguageCount(); ++i) {
        if (modLumivane.Languages[i].Code == wanted)
            return i;
    }
    return 0;
}

int32_t LanguageFromUnitCode(const QString& word)
{
    static const struct {
        const char* word;
        int32_t index;
    } kWords[] = {
        {"454E", 0}, {"0000", 0}, {"FFFF", 0},
        {"4445", 1}, {"4954", 2}, {"4652", 3},
        {"4553", 4}, {"5255", 5}, {"2A2A", kAnyLanguage},
    };
    // The comparison is exact, so hex letters must be upper case; the erased words 0000 and FFFF
    // count as English.
    for (const auto& entry : kWords) {
        if (word == QLatin1String(entry.word))
            return entry.index;
    }
    return kUnknownLanguage;
}
