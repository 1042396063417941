// Risk: a package that does not fit the unit, is damaged or fails its CRC check gets written (even in part) or refused
// without a message.
#include "FlasherTestSupport.h"

namespace {

struct Refusal {
    const char* name;
    // Builds the package (and sets the unit up); returns its path.
    std::function<QString()> prepare;
    // The expected message, with "%1" for the package's path.
    QString message;
    // When true, the message must arrive through plainMessages with no question asked; when false,
    // it must be exactly one asked message with no buttons.
    bool plain = false;
};

} // namespace

class FlashRefusalTest : public FlasherTest {
protected:
    // A well-formed package with one 5000-byte member at block 10; only the file name, which
    // carries the language, varies.
    QString Sound(const QString& name) { return Write(name, Package({Pattern(10, 5000)})); }

    // damage changes the member's spec before it is packed, and truncate is passed on to Write
    // (3000 in the truncated row, which falls inside the 5000 data bytes).
    QString WithDamage(const std::function<void(FyxMemberSpec&)>& damage, std::optional<qsizetype> truncate = {})
    {
        FyxMemberSpec member = Pattern(10, 5000, QStringLiteral("MAIN.BIN"));
        damage(member);
        return Write(QStringLiteral("FW_EN.fyx"), Package({member}), truncate);
    }

    void SetUnitLanguage(int32_t index) { target.UnitLanguageIndex = index; }

    void ExpectRefused(const Refusal& refusal)
    {
        SCOPED_TRACE(refusal.name);
        // The recorded messages and the unit's log are cleared so that each row is judged on its
        // own output.
        asked.clear();
        plainMessages.clear();
        unit.ClearLog();
        const QString path = refusal.prepare();
        // "%1" is replaced literally by the path that prepare returned.
        const QString message = QString(refusal.message).replace(QStringLiteral("%1"), path);

        EXPECT_FALSE(Flash(path));

        if (refusal.plain) {
            EXPECT_EQ(plainMessages, QStringList{message});
            EXPECT_TRUE(asked.isEmpty());
        } else {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_EQ(asked[0].prompt, message);
            EXPECT_TRUE(asked[0].buttons.isEmpty());
            EXPECT_TRUE(plainMessages.isEmpty());
        }
        // Neither a chunk write nor the version page may have happened, and the unit still reports
        // the 2.0.0 it started with.
        EXPECT_TRUE(Calls(QStringLiteral("flashCmd")).isEmpty());
        EXPECT_TRUE(Calls(QStringLiteral("burnPageCmd")).isEmpty());
        EXPECT_EQ(Firmware(), QStringLiteral("2.0.0"));
    }
};

TEST_F(FlashRefusalTest, EachRefusalShowsItsMessageAndWritesNothing)
{
    const QString wrongLanguage = QStringLiteral("Firmware file does not match current Lumivane language.");
    const Refusal refusals[] = {
        {"missing file", [this] { return dir.filePath("FW_EN.fyx"); }, QStringLiteral("Error Reading File: '%1'")},
        {"not a package", [this] { return WriteBytes("FW_EN.fyx", "MZ garbage"); },
         QStringLiteral("Error Reading File: '%1'")},
        {"truncated", [this] { return WithDamage([](FyxMemberSpec&) {}, 3000); },
         QStringLiteral("Error Reading File: '%1'")},
        {"length past the end", [this] { return WithDamage([](FyxMemberSpec& m) { m.Len = 5001; }); },
         QStringLiteral("Error Reading File: '%1'")},
        {"position before the start", [this] { return WithDamage([](FyxMemberSpec& m) { m.Pos = 0; }); },
         QStringLiteral("Error Reading File: '%1'")},
        {"German package on an English unit", [this] { return Sound("FW_DE.fyx"); }, wrongLanguage},
        {"unit of unknown language",
         [this] {
             // A unit language of -1 must also refuse an English package.
             SetUnitLanguage(-1);
             return Sound("FW_EN.fyx");
         },
         wrongLanguage},
        {"other major version",
         [this] {
             // The unit's major version becomes 3, so the package is refused through the plain
             // message path, not as a question.
             target.FwMajor = 3;
             return Sound("FW_EN.fyx");
         },
         QStringLiteral("Firmware Major Version Does Not Match!"), true},
        {"CRC mismatch", [this] { return WithDamage([](FyxMemberSpec& m) { m.CRC = 1; }); },
         QStringLiteral("CRC Error in file 'MAIN.BIN'")},
    };
    for (const Refusal& refusal : refusals) {
        // Each row starts again from major 2 and language 0, because the unknown-language and
        // major-version rows change them.
        target.FwMajor = 2;
        SetUnitLanguage(0);
        ExpectRefused(refusal);
    }
}

TEST_F(FlashRefusalTest, CrcFailureInALaterMemberStopsBeforeAnyWrite)
{
    FyxMemberSpec broken = Pattern(20, 9000, QStringLiteral("SECOND.BIN"));
    // The last byte is flipped while the CRC stays that of the unflipped data, so only the CRC
    // check can catch the damage.
    broken.Data[8999] = static_cast<char>(broken.Data[8999] ^ 1);
    broken.CRC = static_cast<int32_t>(FyxCrc32(Pattern(20, 9000).Data));
    const QString path = WritePackage({Pattern(10, 5000), broken});

    EXPECT_FALSE(Flash(path));

    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].prompt, QStringLiteral("CRC Error in file 'SECOND.BIN'"));
    EXPECT_TRUE(Calls(QStringLiteral("flashCmd")).isEmpty());
    // The sound first member at block 10 is still erased (0xFF), so every member must pass its
    // check before anything is written.
    EXPECT_EQ(FlashAt(10, 5000), QByteArray(5000, '\xFF'));
}

TEST_F(FlashRefusalTest, LanguageIsOnlyCheckedAgainstAUnitOfOneLanguage)
{
    struct Case {
        const char* fileName;
        int32_t unitLanguage;
    };
    const Case cases[] = {
        {"FW_RU.fyx", -2},   // the unit takes any language
        {"firmware.fyx", 0}, // no language in the name counts as English
        {"fw_de.FyX", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        SetUnitLanguage(c.unitLanguage);
        // Each of these packages flashes and asks nothing, whatever the case of its name or
        // extension.
        EXPECT_TRUE(Flash(Sound(QString::fromLatin1(c.fileName))));
    }
    EXPECT_TRUE(asked.isEmpty());
}
