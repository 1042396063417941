// Risk: a message shows in the wrong language, with unfilled arguments, or missing entirely.
#include "app/Languages.h"
#include "app/Messages.h"
#include "app/ProgramState.h"
#include "platform/core/AnsiCodec.h"

#include <gtest/gtest.h>

namespace {

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        InitLanguages();
    }
};

} // namespace

TEST_F(MessagesTest, EveryLanguageHoldsEveryMessage)
{
    for (int language = 0; language < 6; ++language) {
        for (int id = 0; id <= 60; ++id) {
            const QString text = messages::CatalogueText(language, id);
            EXPECT_EQ(text.isEmpty(), id == 54) << language << " " << id;
            EXPECT_EQ(text.contains("%1"), messages::CatalogueText(0, id).contains("%1")) << language << " " << id;
        }
    }
}

TEST_F(MessagesTest, FillsArgumentsInOrder)
{
    EXPECT_EQ(GetMessage(11, 12345), "Serial #12345");
    EXPECT_EQ(GetMessage(22, "BulkOpen"), "Function 'BulkOpen' not supported in this version of Lumivane.dll");
    EXPECT_EQ(GetMessage(24), "Error Reading File: '%1'");
    EXPECT_EQ(GetMessage(26, -5), "Unable to open USB: rc = -5");
    EXPECT_EQ(GetMessage(25, "%2", "x"), "CRC Error in file 'x'");
    EXPECT_EQ(GetMessage(11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), "Serial #1");
    EXPECT_EQ(GetMessage(54), "");
    EXPECT_EQ(GetMessage(61), "");
    EXPECT_EQ(GetMessage(-1), "");
}

TEST_F(MessagesTest, FollowsTheProgramLanguage)
{
    modLumivane.LanguageIndex = 1;
    EXPECT_EQ(AppTitle(), messages::CatalogueText(1, 5));
    EXPECT_NE(AppTitle(), "Lumivane Update");
    modLumivane.LanguageIndex = 7; // no such block: English
    EXPECT_EQ(AppTitle(), "Lumivane Update");
}

TEST_F(MessagesTest, RussianLcdWordsUseTheFontsCyrillicCodes)
{
    modLumivane.LanguageIndex = 5;
    EXPECT_EQ(platform::ToAnsi(GetMessage(11, 12345)), QByteArray("Cep\x86\x88 #12345"));
    EXPECT_EQ(platform::ToAnsi(GetMessage(8)), QByteArray("Bo\x82\x83\x84"));
    EXPECT_EQ(platform::ToAnsi(GetMessage(9)), QByteArray("Coe\x85\x86\x87" "e\x87o"));
    EXPECT_EQ(platform::ToAnsi(GetMessage(10)), QByteArray("He coe\x85\x86\x87" "e\x87o"));
    EXPECT_EQ(GetMessage(12), messages::CatalogueText(5, 12));
}

TEST_F(MessagesTest, LanguageTable)
{
    ASSERT_EQ(modLumivane.LanguageCount(), 6);
    const QStringList names = {"English", "Deutsch", "Italiano", "Fran\u00e7ais", "Espa\u00f1ol",
                               "\u0420\u0443\u0441\u0441\u043a\u0438\u0439"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(modLumivane.Languages[i].Name, names[i]);
    EXPECT_EQ(FindLanguage("de"), 1);
    EXPECT_EQ(FindLanguage("RU"), 5);
    EXPECT_EQ(FindLanguage("XX"), 0);
}

TEST_F(MessagesTest, UnitLanguageWords)
{
    const struct {
        const char* word;
        int32_t expected;
    } cases[] = {
        {"454E", 0}, {"0000", 0}, {"FFFF", 0}, {"4445", 1}, {"4954", 2}, {"4652", 3},
        {"4553", 4}, {"5255", 5}, {"2A2A", -2}, {"454e", -1}, {"1234", -1}, {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageFromUnitCode(c.word), c.expected) << c.word;
}
