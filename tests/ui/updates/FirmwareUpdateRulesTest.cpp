// Risk: the wrong package offered (another major version, an equal one, a later duplicate), a flash allowed on a
// battery that rounds below 2.3 V, or the questions' texts built wrongly.

#include "ui/updates/FirmwareUpdateRules.h"

#include "app/Languages.h"
#include "app/ProgramState.h"

#include <gtest/gtest.h>

namespace {

// Every entry gets the same extension and empty notes unless notes are given.
FirmwareListEntry Entry(const QString& name, int32_t major, int32_t minor, int32_t build, const QString& notes = {})
{
    FirmwareListEntry entry;
    entry.BaseName = name;
    entry.Extension = QStringLiteral("fyx");
    entry.VersionNumber = {major, minor, build};
    entry.Notes = notes;
    return entry;
}

class FirmwareUpdateRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        InitLanguages();
    }
    // The state is reset again on the way out as well as on the way in.
    void TearDown() override { ResetProgramState(); }
};

TEST_F(FirmwareUpdateRules, OffersTheFirstOfTheNewestEntriesOfTheUnitsMajorVersion)
{
    // The expectations fit one-based positions, with 0 for no offer. For unit 1.2.7 or 1.2.4, B
    // (position 2) is the first of the two 1.3.0 entries. An equal version (1.3.0 or 2.0.0), a
    // higher or missing major, or an empty list gives 0.
    const QList<FirmwareListEntry> list{Entry("A", 1, 2, 5), Entry("B", 1, 3, 0), Entry("C", 1, 3, 0),
                                        Entry("D", 2, 0, 0)};
    struct Case {
        Version unit;
        int32_t expected;
    };
    for (const Case& c : {Case{{1, 2, 7}, 2}, Case{{1, 3, 0}, 0}, Case{{1, 2, 4}, 2}, Case{{2, 0, 0}, 0},
                          Case{{1, 9, 0}, 0}, Case{{3, 0, 0}, 0}})
        EXPECT_EQ(updates::NewestFirmwareIndex(list, c.unit), c.expected) << c.unit.Text().toStdString();
    EXPECT_EQ(updates::NewestFirmwareIndex({}, {1, 0, 0}), 0);
    // A later, higher build of the same minor still wins; signed comparison.
    EXPECT_EQ(updates::NewestFirmwareIndex({Entry("A", 1, 3, 0), Entry("B", 1, 3, 1), Entry("C", 1, -1, 9)}, {1, 2, 7}),
              2);
}

TEST_F(FirmwareUpdateRules, RefusesABatteryThatRoundsBelowTwoPointThreeVolts)
{
    struct Case {
        float volts;
        bool tooLow;
    };
    // The boundary lies between 2.25, refused, and 2.26, allowed.
    for (const Case& c : {Case{0.0f, true}, Case{2.25f, true}, Case{2.26f, false}, Case{2.3f, false}, Case{2.2f, true},
                          Case{2.35f, false}, Case{4.0f, false}})
        EXPECT_EQ(updates::BatteryTooLowToFlash(c.volts), c.tooLow) << c.volts;
}

TEST_F(FirmwareUpdateRules, TheDownloadQuestionEndsItsNotesWithExactlyOneLineBreak)
{
    const QString head = QStringLiteral("A newer version of firmware is available.\r\n\r\nLV130_EN.fyx  v1.3.0\r\n");
    // Notes ending in CRLF and notes without it both end with exactly one CRLF before the
    // question. With no notes, the question follows the version line directly.
    EXPECT_EQ(updates::FirmwareDownloadQuestion(Entry("LV130_EN", 1, 3, 0, "Faster fixes\r\n")),
              head + "Faster fixes\r\nDo you wish to download?");
    EXPECT_EQ(updates::FirmwareDownloadQuestion(Entry("LV130_EN", 1, 3, 0, "Faster fixes")),
              head + "Faster fixes\r\nDo you wish to download?");
    EXPECT_EQ(updates::FirmwareDownloadQuestion(Entry("LV130_EN", 1, 3, 0)), head + "Do you wish to download?");
}

TEST_F(FirmwareUpdateRules, ThePromptsAndTheOfflineNoteSayWhatToDo)
{
    EXPECT_EQ(updates::FlashConfirmationPrompt(true),
              "If you would like to flash this version now,\r\nthen press Ok.\r\n\r\n"
              "Otherwise, press Cancel to flash at a later time.");
    EXPECT_EQ(updates::FlashConfirmationPrompt(false),
              "If you would like to flash this version now,\r\nplease turn on your unit, then press Ok.\r\n\r\n"
              "Otherwise, press Cancel to flash at a later time.");
    // Both offline notes begin with this same block and differ only in the middle line.
    const QString site = QStringLiteral("\r\n\r\nUnable to connect to the Harwelden download site.\r\n");
    EXPECT_EQ(updates::OfflineNote(HttpStatus::Unauthorised),
              site + "User is Unauthorised!\r\nSee Help for more details.");
    EXPECT_EQ(updates::OfflineNote(HttpStatus::Failed),
              site + "Check your Internet connection and firewall settings.\r\nSee Help for more details.");
}

} // namespace
