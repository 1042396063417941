// Risk: a run without the update site that flashes a package not newer than the unit, forgets to explain why it is
// offline, keeps a vanished package on record, or goes on with a unit never seen.

#include "UpdateRunTest.h"

#include "app/ProgramState.h"
#include "controls/UnicodeLabel.h"

namespace {

// Every offline message carries this note: a blank line and a line about the site. The reason and
// kSeeHelp come after it, as the first test builds its expected prompt.
const QString kSiteNote = QStringLiteral("\r\n\r\nUnable to connect to the Harwelden download site.\r\n");
const QString kSeeHelp = QStringLiteral("\r\nSee Help for more details.");
// This is the full tail used when a list file is simply absent from the site, not refused. Both
// the "matches your unit" and "connect" prompts end with it.
const QString kNetworkNote = kSiteNote + "Check your Internet connection and firewall settings." + kSeeHelp;

class OfflineUpdate : public UpdateRunTest {
protected:
    // The program list is missing from the site, so the run goes on offline
    // with the package recorded in the settings.
    void StartOffline(const QString& fileName, const QString& fileVersion)
    {
        // adminMode stays false, and the recorded Filename and FileVersion go into the settings.
        // The settings are written before StartWithUnit, so they are in place when the window
        // starts.
        WriteSettingsFor(SiteLocation("prog/missing.txt"), false, fileName, fileVersion);
        StartWithUnit();
    }
};

TEST_F(OfflineUpdate, AListThatCannotBeFetchedExplainsWhyInTheOfflineMessage)
{
    struct Case {
        const char* list;
        QString reason;
    };
    // Both 401 and 403 give the same unauthorised reason. Only the absent list gives the
    // connection reason, and every case shares the same opening line and kSeeHelp.
    for (const Case& c : {Case{"_status/401", "User is Unauthorised!"}, Case{"_status/403", "User is Unauthorised!"},
                          Case{"prog/missing.txt", "Check your Internet connection and firewall settings."}}) {
        SCOPED_TRACE(c.list);
        // A new answerer in each case means Shown() holds only this case's boxes. That is why
        // exactly one box is expected.
        testsupport::MessageBoxAnswerer answers;
        answers.ClickButton("Ok");
        WriteSettingsFor(SiteLocation(c.list));
        // ResetProgramState here and form.reset() at the end of the loop let each case start a
        // fresh window from fresh state.
        ResetProgramState();
        StartWithUnit();
        RunUpdate();
        ASSERT_EQ(answers.Shown().size(), 1);
        EXPECT_EQ(answers.Shown()[0].Prompt,
                  "Please connect to the Internet and try again." + kSiteNote + c.reason + kSeeHelp);
        EXPECT_EQ(Said().last(), "Please connect to the Internet and try again.");
        form.reset();
    }
}

TEST_F(OfflineUpdate, ARecordedPackageNewerThanTheUnitIsFlashed)
{
    // Version 1.3.0 against the unit's 1.2.7 has the same major and is newer. It is flashed
    // without a download because the file is already in the program folder.
    WritePackage(ProgramFile("LV130_EN.fyx"), 1, 3, 0);
    StartOffline("LV130_EN.fyx", "1.3.0");
    // The messages answer covers the success box, and the confirmations answer covers the flash
    // confirmation.
    messages.ClickButton("Ok");
    confirmations.ClickButton("Ok");
    RunUpdate();

    EXPECT_EQ(Prompts(messages.Shown()),
              QStringList({"Firmware Installed Successfully.\r\n\r\nPress Ok to continue ..."}));
    EXPECT_EQ(Control<controls::UnicodeLabel>("lblCaption").Caption(), "LV130_EN.fyx");
    EXPECT_TRUE(Said().contains("Latest firmware already downloaded"));
    EXPECT_EQ(FlashAt(kCodeBlock, kCodeSize), CodeData());
    EXPECT_EQ(UnitFirmware(), "1.3.0");
}

TEST_F(OfflineUpdate, ARecordedPackageNoNewerThanTheUnitIsNotOffered)
{
    // Version 1.2.7 equals the unit's 1.2.7, so it is not newer. No confirmation opens and
    // flashCmd is never called.
    WritePackage(ProgramFile("LV127_EN.fyx"), 1, 2, 7);
    StartOffline("LV127_EN.fyx", "1.2.7");
    messages.ClickButton("Ok");
    RunUpdate();

    EXPECT_EQ(Prompts(messages.Shown()), QStringList({"The last firmware downloaded matches your unit,\r\n"
                                                      "but there may be a newer version on the internet"
                                                      + kNetworkNote}));
    EXPECT_EQ(Said().last(),
              "The last firmware downloaded matches your unit, but there may be a newer version on the internet.");
    EXPECT_TRUE(confirmations.Shown().isEmpty());
    EXPECT_EQ(CallsTo("flashCmd"), 0);
}

TEST_F(OfflineUpdate, ARecordedPackageOfAnotherMajorVersionIsRefusedInThePlainBox)
{
    // Major 2 differs from the unit's 1, so the refusal goes to the plain box. No message box
    // opens, and the form returns to height 197.
    WritePackage(ProgramFile("LV200_EN.fyx"), 2, 0, 0);
    StartOffline("LV200_EN.fyx", "2.0.0");
    RunUpdate();

    ASSERT_EQ(plainBoxes.Shown().size(), 1);
    EXPECT_EQ(plainBoxes.Shown()[0].Text, "Firmware File Version Does Not Match Lumivane Version!");
    EXPECT_EQ(plainBoxes.Shown()[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(messages.Shown().isEmpty());
    EXPECT_EQ(form->height(), 197);
}

TEST_F(OfflineUpdate, AVanishedRecordedPackageIsForgotten)
{
    // No package is written, so the recorded file is absent from the program folder. The run
    // clears Filename and sets FileVersion back to 0.0.0.
    StartOffline("LV130_EN.fyx", "1.3.0");
    messages.ClickButton("Ok");
    RunUpdate();

    EXPECT_EQ(Prompts(messages.Shown()), QStringList({"Please connect to the Internet and try again." + kNetworkNote}));
    EXPECT_EQ(SettingsValue("Filename"), "");
    EXPECT_EQ(SettingsValue("FileVersion"), "0.0.0");
}

TEST_F(OfflineUpdate, AUnitNeverSeenStopsTheRunBeforeTheFirmwareList)
{
    // The unit is there but switched off, and the settings know no firmware.
    WriteSiteFile("fw/list_EN.txt", ListEntry("LV130_EN.fyx", "1.3.0"));
    WriteSettingsFor();
    // The unit starts plugged but off, with no auto-on as StartWithUnit sets, so Poll never sees
    // it connected.
    ASSERT_EQ(unit.Ctl({"init"}), 0);
    ASSERT_EQ(unit.Ctl({"off"}), 0);
    ASSERT_EQ(unit.Ctl({"plug"}), 0);
    StartAndComplete();
    Poll();
    messages.ClickButton("Ok");
    RunUpdate();

    EXPECT_EQ(Prompts(messages.Shown()),
              QStringList({"The unit must be connected at least once before checking for updates.\r\n"
                           "Please turn on the unit and try again."}));
    EXPECT_EQ(Said().last(), "The unit must be connected at least once before checking for up dates. "
                             "Please turn on the unit, and try again.");
    // The list was written to the site but is never read, because the run stops earlier.
    EXPECT_EQ(modLumivane.FirmwareList.Count(), 0) << "the firmware list was not fetched";
    EXPECT_EQ(form->height(), 197);
}

} // namespace
