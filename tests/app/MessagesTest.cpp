// Risk: a message shows in the wrong language, with unfilled arguments, or missing entirely.
#include "app/Languages.h"
#include "app/Messages.h"
#include "app/ProgramState.h"
#include "platform/core/AnsiCodec.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests below change modLumivane.Settings.LanguageIndex, so program state is reset and
        // the language table loaded again before each one.
        ResetProgramState();
        InitLanguages();
    }
};

// The ids of a catalogue file's lines, in file order.
QList<int> IdsInFile(const QString& code)
{
    // Catalogues come from the Qt resource :/messages/<code>.txt. Only the text before a line's
    // first tab is converted, so "12\tSerial" gives id 12. Lines that trim to nothing, such as a
    // lone "\r" left by CRLF endings, are skipped.
    QFile file(QStringLiteral(":/messages/%1.txt").arg(code));
    // This is EXPECT rather than ASSERT because gtest's fatal assertions only work in void
    // functions. A file that fails to open reads as empty, so the test then fails on the id
    // comparison instead.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << code.toStdString();
    QList<int> ids;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            ids.append(line.left(line.indexOf('\t')).toInt());
    }
    return ids;
}

} // namespace

TEST_F(MessagesTest, EveryCatalogueFileHoldsEveryNamedMessageAndNoOther)
{
    // These are the ids of kNamedMessages in declaration order. Every catalogue file must list
    // exactly these ids, in this order, with no extras or gaps.
    QList<int> named;
    for (const Msg id : kNamedMessages)
        named.append(static_cast<int>(id));
    for (int language = 0; language < modLumivane.LanguageCount(); ++language) {
        const QString code = modLumivane.Languages[language].Code;
        // The language code is lower-cased before it becomes the resource file name.
        EXPECT_EQ(IdsInFile(code.toLower()), named) << code.toStdString();
        for (const Msg id : kNamedMessages) {
            const QString text = messages::CatalogueText(language, id);
            EXPECT_FALSE(text.isEmpty()) << code.toStdString() << " " << static_cast<int>(id);
            // A message takes arguments in every language or in none: each translation must
            // contain %1 exactly when language 0's text does.
            EXPECT_EQ(text.contains("%1"), messages::CatalogueText(0, id).contains("%1"))
                << code.toStdString() << " " << static_cast<int>(id);
        }
    }
}

TEST_F(MessagesTest, FillsArgumentsInOrder)
{
    // GetMessage fills %1, %2 and so on from its arguments in order. A missing argument leaves its
    // placeholder as written, extra arguments are dropped, and an id with no catalogue line gives
    // an empty string.
    EXPECT_EQ(GetMessage(Msg::SerialNumber, 12345), "Serial #12345");
    EXPECT_EQ(GetMessage(Msg::DriverFunctionNotSupported, "BulkOpen"),
              "Function 'BulkOpen' not supported in this version of Lumivane.dll");
    EXPECT_EQ(GetMessage(Msg::ErrorReadingFile), "Error Reading File: '%1'");
    EXPECT_EQ(GetMessage(Msg::UnableToOpenUsb, -5), "Unable to open USB: rc = -5");
    EXPECT_EQ(GetMessage(Msg::CrcErrorInFile, "%2", "x"), "CRC Error in file 'x'");
    EXPECT_EQ(GetMessage(Msg::SerialNumber, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), "Serial #1");
    // Ids no message has.
    for (const int id : {54, 61, -1})
        EXPECT_EQ(GetMessage(static_cast<Msg>(id)), "") << id;
}

TEST_F(MessagesTest, FollowsTheProgramLanguage)
{
    modLumivane.Settings.LanguageIndex = 1;
    // Language 1's title must differ from the English one, which proves the lookup really switched
    // blocks.
    EXPECT_EQ(AppTitle(), messages::CatalogueText(1, Msg::AppTitle));
    EXPECT_NE(AppTitle(), "Lumivane Update");
    modLumivane.Settings.LanguageIndex = 7; // no such block: English
    EXPECT_EQ(AppTitle(), "Lumivane Update");
}

TEST_F(MessagesTest, RussianLcdWordsUseTheFontsCyrillicCodes)
{
    // Index 5 is the Russian entry in the language table.
    modLumivane.Settings.LanguageIndex = 5;
    EXPECT_EQ(platform::ToAnsi(GetMessage(Msg::SerialNumber, 12345)), QByteArray("Cep\x86\x88 #12345"));
    EXPECT_EQ(platform::ToAnsi(GetMessage(Msg::Volts)), QByteArray("Bo\x82\x83\x84"));
    // The literal is split because a hex escape swallows every hex digit after it, so "\x87e"
    // would be one escape rather than \x87 followed by e.
    EXPECT_EQ(platform::ToAnsi(GetMessage(Msg::Connected)), QByteArray("Coe\x85\x86\x87"
                                                                       "e\x87o"));
    EXPECT_EQ(platform::ToAnsi(GetMessage(Msg::NotConnected)), QByteArray("He coe\x85\x86\x87"
                                                                          "e\x87o"));
    // Contrast is compared against catalogue block 5 itself, with no byte check like the words
    // above.
    EXPECT_EQ(GetMessage(Msg::Contrast), messages::CatalogueText(5, Msg::Contrast));
}

TEST_F(MessagesTest, LanguageTable)
{
    // There must be six languages in this order, each named in its own letters, written here as
    // Unicode escapes.
    ASSERT_EQ(modLumivane.LanguageCount(), 6);
    const QStringList names = {"English",       "Deutsch",      "Italiano",
                               "Fran\u00e7ais", "Espa\u00f1ol", "\u0420\u0443\u0441\u0441\u043a\u0438\u0439"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(modLumivane.Languages[i].Name, names[i]);
    // Code lookup ignores case, and an unknown code falls back to index 0 instead of failing.
    EXPECT_EQ(FindLanguage("de"), 1);
    EXPECT_EQ(FindLanguage("RU"), 5);
    EXPECT_EQ(FindLanguage("XX"), 0);
}

TEST_F(MessagesTest, UnitLanguageWords)
{
    // Each four-character word is matched as given. The upper-case forms map to indexes 0 to 5,
    // "0000" and "FFFF" also give 0, and "2A2A" gives -2. A lower-case, unknown or empty word
    // gives -1.
    const struct {
        const char* word;
        int32_t expected;
    } cases[] = {
        {"454E", 0}, {"0000", 0}, {"FFFF", 0},  {"4445", 1},  {"4954", 2},  {"4652", 3},
        {"4553", 4}, {"5255", 5}, {"2A2A", -2}, {"454e", -1}, {"1234", -1}, {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageFromUnitCode(c.word), c.expected) << c.word;
}
