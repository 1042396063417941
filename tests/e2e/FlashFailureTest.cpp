// Risk: a flash started on a low battery or after a cancelled confirmation, or a failed flash (bad CRC, write errors,
// the unit pulled out) reported as success or leaving polling stopped.

#include "UpdateRunTest.h"

#include "app/ProgramState.h"
#include "controls/frmVNXCustomMessage.h"

#include <QTimer>

namespace {

// The prompt expected after every completed flash; tests also use it to queue an Ok.
const QString kSuccess = QStringLiteral("Firmware Installed Successfully.\r\n\r\nPress Ok to continue ...");

class FlashFailure : public UpdateRunTest {
protected:
    // Offline with a recorded package newer than the unit: the run goes
    // straight to the confirmation.
    void StartWithRecordedPackage(const QStringList& initOptions = {}, std::optional<int32_t> codeCrc = std::nullopt)
    {
        // When codeCrc is given it is recorded in place of the real CRC, so CODE.BIN fails its
        // check.
        WritePackage(ProgramFile("LV130_EN.fyx"), 1, 3, 0, codeCrc);
        // The site location names a file the test never writes, and the settings record the
        // package and its version.
        WriteSettingsFor(SiteLocation("prog/missing.txt"), false, "LV130_EN.fyx", "1.3.0");
        StartWithUnit(initOptions);
    }

    // Shared checks after a failed flash: one critical plain box, the spoken error, the battery
    // timer running again at 1000 ms, and the unit still on 1.2.7.
    void ExpectFailedFlashShown()
    {
        ASSERT_EQ(plainBoxes.Shown().size(), 1);
        EXPECT_EQ(plainBoxes.Shown()[0].Text, "Error updating Firmware!");
        EXPECT_EQ(plainBoxes.Shown()[0].Icon, QMessageBox::Critical);
        EXPECT_EQ(plainBoxes.Shown()[0].Title, "Lumivane Update");
        EXPECT_EQ(Said().last(), "Error updating firmware");
        EXPECT_TRUE(Control<platform::Timer>("tmrBattery").Enabled()) << "polling goes on after a failed flash";
        EXPECT_EQ(Control<platform::Timer>("tmrBattery").Interval(), 1000);
        EXPECT_EQ(form->height(), 197);
        EXPECT_EQ(UnitFirmware(), "1.2.7");
    }
};

TEST_F(FlashFailure, TheBatteryMustRoundToTwoPointThreeVolts)
{
    struct Case {
        const char* volts;
        bool flashed;
    };
    // The two cases bracket the limit in the test's name: 2.26 V is enough to flash and 2.25 V is
    // not.
    for (const Case& c : {Case{"2.25", false}, Case{"2.26", true}}) {
        SCOPED_TRACE(c.volts);
        // New answerers in each pass give each run its own reply queue; form.reset at the end
        // closes this pass's form.
        testsupport::MessageBoxAnswerer answers;
        testsupport::FormAnswerer confirm("ui::frmLumivaneDialog");
        answers.ClickButton("Ok");
        confirm.ClickButton("Ok");
        ResetProgramState();
        StartWithRecordedPackage({"--battery", c.volts});
        RunUpdate();

        ASSERT_EQ(answers.Shown().size(), 1);
        EXPECT_EQ(answers.Shown()[0].Prompt,
                  c.flashed ? kSuccess : "Sorry, battery level is too low to risk flashing the firmware!");
        EXPECT_EQ(CallsTo("flashCmd") > 0, c.flashed);
        if (!c.flashed) {
            EXPECT_EQ(Said().last(), "Sorry, battery level is too low to risk flash-ing the firmware");
        }
        form.reset();
    }
}

TEST_F(FlashFailure, ACancelledConfirmationKeepsThePackageForLater)
{
    StartWithRecordedPackage();
    confirmations.ClickButton("Cancel");
    RunUpdate();

    ASSERT_EQ(confirmations.Shown().size(), 1);
    EXPECT_EQ(confirmations.Shown()[0].Prompt, "If you would like to flash this version now,\r\nthen press Ok.\r\n\r\n"
                                               "Otherwise, press Cancel to flash at a later time.");
    EXPECT_TRUE(messages.Shown().isEmpty());
    EXPECT_TRUE(plainBoxes.Shown().isEmpty());
    EXPECT_EQ(Said().last(), "No problem ... you can always flash this version at a later time");
    EXPECT_EQ(CallsTo("flashCmd"), 0);
    // The package stays in the program folder and Filename still names it, so a later run can
    // flash it.
    EXPECT_EQ(ProgramFolderFiles(), QStringList({"LV130_EN.fyx"}));
    EXPECT_EQ(SettingsValue("Filename"), "LV130_EN.fyx");
    EXPECT_EQ(form->height(), 197);
}

TEST_F(FlashFailure, APackageWithACrcErrorIsNotWritten)
{
    // 0x12345678 stands as the recorded CRC, so the check fails before any flashCmd is sent.
    StartWithRecordedPackage({}, 0x12345678);
    messages.ClickButton("Ok");
    confirmations.ClickButton("Ok");
    RunUpdate();

    EXPECT_EQ(Prompts(messages.Shown()), QStringList({"CRC Error in file 'CODE.BIN'"}));
    EXPECT_EQ(CallsTo("flashCmd"), 0);
    ExpectFailedFlashShown();
}

TEST_F(FlashFailure, WriteErrorsAskToRetryOrCancel)
{
    struct Case {
        const char* answer;
        bool flashed;
    };
    for (const Case& c : {Case{"Retry", true}, Case{"Cancel", false}}) {
        SCOPED_TRACE(c.answer);
        testsupport::MessageBoxAnswerer answers;
        testsupport::FormAnswerer confirm("ui::frmLumivaneDialog");
        answers.ClickButton(c.answer);
        // Retry lets the run reach the success message, which needs its own Ok.
        if (c.flashed)
            answers.ClickButton("Ok");
        confirm.ClickButton("Ok");
        ResetProgramState();
        StartWithRecordedPackage();
        // The first write fails three times.
        ASSERT_EQ(unit.Ctl({"fail", "flash", "3"}), 0);
        RunUpdate();

        ASSERT_GE(answers.Shown().size(), 1);
        // The question names the block whose write failed and offers only Retry and Cancel.
        EXPECT_EQ(answers.Shown()[0].Prompt,
                  "A problem occurred while flashing Block 10\r\n\r\nWould you like to Retry?");
        EXPECT_EQ(answers.Shown()[0].Buttons, QStringList({"Retry", "Cancel"}));
        if (c.flashed) {
            EXPECT_EQ(answers.Shown().value(1).Prompt, kSuccess);
            EXPECT_EQ(FlashAt(kCodeBlock, kCodeSize), CodeData());
            EXPECT_EQ(UnitFirmware(), "1.3.0");
        } else {
            ExpectFailedFlashShown();
        }
        form.reset();
    }
}

TEST_F(FlashFailure, AUnitPulledOutMidFlashCanBePutBackAndRetried)
{
    StartWithRecordedPackage();
    // The unit drops off after two writes, partway through the code blocks.
    ASSERT_EQ(unit.Ctl({"unplug-after-writes", "2"}), 0);
    confirmations.ClickButton("Ok");
    // At the question the unit goes back in before Retry is clicked.
    QTimer plugBack;
    bool pluggedBack = false;
    QObject::connect(&plugBack, &QTimer::timeout, [&] {
        controls::frmVNXCustomMessage* window = testsupport::MessageBoxAnswerer::VisibleMessageWindow();
        // The guard makes the plug and the queued replies happen once, and only after the retry
        // question's window is visible.
        if (pluggedBack || !window)
            return;
        pluggedBack = true;
        EXPECT_EQ(unit.Ctl({"plug"}), 0);
        // Retry answers the question; Ok answers the success message that follows.
        messages.ClickButton("Retry").ClickButton("Ok");
    });
    plugBack.start(5);
    RunUpdate();

    ASSERT_EQ(messages.Shown().size(), 2);
    EXPECT_TRUE(messages.Shown()[0].Prompt.endsWith("Would you like to Retry?"));
    EXPECT_EQ(messages.Shown()[1].Prompt, kSuccess);
    EXPECT_EQ(FlashAt(kCodeBlock, kCodeSize), CodeData());
    // Both regions are complete after the retry, not just the blocks written before the unplug.
    EXPECT_EQ(FlashAt(kDatabaseBlock, kDatabaseSize), DatabaseData());
    EXPECT_EQ(UnitFirmware(), "1.3.0");
}

TEST_F(FlashFailure, AUnitPulledOutMidFlashAndCancelledFailsTheFlash)
{
    StartWithRecordedPackage();
    ASSERT_EQ(unit.Ctl({"unplug-after-writes", "2"}), 0);
    confirmations.ClickButton("Ok");
    // Cancel at the retry question turns the unplug into a failed flash.
    messages.ClickButton("Cancel");
    RunUpdate();

    ASSERT_EQ(messages.Shown().size(), 1);
    EXPECT_TRUE(messages.Shown()[0].Prompt.endsWith("Would you like to Retry?"));
    ExpectFailedFlashShown();
}

} // namespace
