// Risk: an online update that fetches the wrong list, offers the wrong package, keeps a failed or partial download, or
// flashes something other than the package.

#include "UpdateRunTest.h"

#include "app/ProgramState.h"
#include "controls/QXProgress.h"
#include "controls/UnicodeLabel.h"
#include "platform/core/FileWrites.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

#include <optional>

namespace {

const QString kDownloadQuestion =
    QStringLiteral("A newer version of firmware is available.\r\n\r\nLV130_DE.fyx  v1.3.0\r\nFaster satellite fix\r\n"
                   "Do you wish to download?");
const QString kSuccess = QStringLiteral("Firmware Installed Successfully.\r\n\r\nPress Ok to continue ...");

class OnlineUpdate : public UpdateRunTest {
protected:
    // A German unit; its list offers an older, two equal newest and another
    // major version's package. Only the German list exists on the site.
    void PrepareGermanSite()
    {
        WritePackage(SitePath("fw/LV130_DE.fyx"), 1, 3, 0);
        WritePackage(SitePath("fw/LV130X_DE.fyx"), 1, 3, 0);
        WriteSiteFile("fw/list_DE.txt", "Firmware for German units\r\n" + ListEntry("LV125_DE.fyx", "1.2.5")
                                            + ListEntry("LV130_DE.fyx", "1.3.0", "2024-03-09", {"Faster satellite fix"})
                                            + ListEntry("LV130X_DE.fyx", "1.3.0") + ListEntry("LV200_DE.fyx", "2.0.0"));
        WriteSettingsFor();
        StartWithUnit({"--language", "DE"});
    }
};

TEST_F(OnlineUpdate, DownloadsConfirmsAndFlashesTheNewestPackageOfTheUnitsLanguage)
{
    PrepareGermanSite();
    messages.ClickButton("Yes").ClickButton("Ok");
    confirmations.ClickButton("Ok");
    RunUpdate();

    EXPECT_EQ(Prompts(messages.Shown()), QStringList({kDownloadQuestion, kSuccess}));
    EXPECT_EQ(messages.Shown().value(0).Buttons, QStringList({"Yes", "No"}));
    ASSERT_EQ(confirmations.Shown().size(), 1);
    EXPECT_EQ(confirmations.Shown()[0].Title, "Lumivane Update");
    EXPECT_TRUE(plainBoxes.Shown().isEmpty());

    EXPECT_EQ(FlashAt(kCodeBlock, kCodeSize), CodeData());
    EXPECT_EQ(FlashAt(kDatabaseBlock, kDatabaseSize), DatabaseData());
    EXPECT_EQ(UnitFirmware(), "1.3.0");

    // The package is kept under its own name with the list's date, and recorded.
    EXPECT_EQ(ProgramFolderFiles(), QStringList({"LV130_DE.fyx"}));
    EXPECT_EQ(QFileInfo(ProgramFile("LV130_DE.fyx")).lastModified(), QDateTime(QDate(2024, 3, 9), QTime(0, 0)));
    EXPECT_EQ(SettingsValue("Filename"), "LV130_DE.fyx");
    EXPECT_EQ(SettingsValue("FileVersion"), "1.3.0");

    EXPECT_EQ(Control<controls::QXProgress>("Progress_0").Value(), 100);
    EXPECT_EQ(Control<controls::QXProgress>("Progress_1").Value(), 100);
    EXPECT_EQ(Control<controls::UnicodeLabel>("lblProgress_2").Caption(), "Firmware Installed Successfully");
    EXPECT_TRUE(Control<platform::Timer>("tmrBattery").Enabled());
    EXPECT_EQ(Control<platform::Timer>("tmrBattery").Interval(), 1000);
    EXPECT_EQ(form->height(), 197);
    EXPECT_EQ(CallsTo("powerdownCmd"), 2) << "before the download and after the flash";

    const QStringList said = Said();
    for (const char* phrase :
         {"Checking for Updates", "A newer version of firmware is available ... do you wish to download?",
          "Downloading new firmware ...", "Turning unit off to cun-serve power.", "Installing new firmware ...",
          "Lumivane Not Connected", "Firmware Installed Successfully  ... Press Ok to continue."})
        EXPECT_TRUE(said.contains(phrase)) << phrase;
}

// A unit seen before but switched off now: the download does not power it
// down, and the confirmation asks to switch it on; Ok waits until it is.
TEST_F(OnlineUpdate, AUnitSwitchedOffIsAskedToBeSwitchedOnBeforeTheFlash)
{
    WritePackage(SitePath("fw/LV130_EN.fyx"), 1, 3, 0);
    WriteSiteFile("fw/list_EN.txt", ListEntry("LV130_EN.fyx", "1.3.0"));
    WriteSettingsFor({}, false, {}, {}, "LVVersion=1.2.7\r\n");
    unit.InitPlugged({"--firmware", "1.2.7"});
    ASSERT_EQ(unit.Ctl({"off"}), 0);
    StartAndComplete();
    Poll();
    ASSERT_FALSE(modLumivane.Unit.Connected);
    messages.ClickButton("Yes").ClickButton("Ok");
    confirmations.ClickButton("Ok");
    QTimer switchOn;
    bool switchedOn = false;
    QObject::connect(&switchOn, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!switchedOn && window->isVisible() && window->inherits("ui::frmLumivaneDialog")) {
                switchedOn = true;
                EXPECT_EQ(unit.Ctl({"on"}), 0);
            }
        }
    });
    switchOn.start(5);
    RunUpdate();

    ASSERT_EQ(confirmations.Shown().size(), 1);
    EXPECT_EQ(confirmations.Shown()[0].Prompt,
              "If you would like to flash this version now,\r\nplease turn on your unit, then press Ok.\r\n\r\n"
              "Otherwise, press Cancel to flash at a later time.");
    EXPECT_FALSE(Said().contains("Turning unit off to cun-serve power."));
    EXPECT_EQ(CallsTo("powerdownCmd"), 1) << "only after the flash";
    EXPECT_EQ(Prompts(messages.Shown()).value(1), kSuccess);
    EXPECT_EQ(UnitFirmware(), "1.3.0");
}

TEST_F(OnlineUpdate, APackageAlreadyDownloadedIsRecordedAndFlashedWithoutAsking)
{
    PrepareGermanSite();
    WritePackage(ProgramFile("LV130_DE.fyx"), 1, 3, 0);
    messages.ClickButton("Ok");
    confirmations.ClickButton("Ok");
    RunUpdate();

    EXPECT_EQ(Prompts(messages.Shown()), QStringList({kSuccess}));
    EXPECT_TRUE(Said().contains("Latest firmware already downloaded"));
    EXPECT_EQ(SettingsValue("Filename"), "LV130_DE.fyx");
    EXPECT_EQ(SettingsValue("FileVersion"), "1.3.0");
    EXPECT_EQ(UnitFirmware(), "1.3.0");
    EXPECT_EQ(CallsTo("powerdownCmd"), 1) << "only after the flash";
}

TEST_F(OnlineUpdate, ADeclinedDownloadStoresNothing)
{
    PrepareGermanSite();
    const QByteArray settings = SettingsText();
    messages.ClickButton("No");
    RunUpdate();

    EXPECT_EQ(Prompts(messages.Shown()), QStringList({kDownloadQuestion}));
    EXPECT_EQ(Said().last(), "No problem ... you can always download it at a later time");
    EXPECT_TRUE(ProgramFolderFiles().isEmpty());
    EXPECT_EQ(SettingsText(), settings);
    EXPECT_EQ(CallsTo("powerdownCmd"), 0);
    EXPECT_EQ(form->height(), 197);
}

TEST_F(OnlineUpdate, NoNewerPackageOfTheUnitsMajorVersionEndsWithoutAQuestion)
{
    WriteSiteFile("fw/list_EN.txt", ListEntry("LV125_EN.fyx", "1.2.5") + ListEntry("LV127_EN.fyx", "1.2.7")
                                        + ListEntry("LV200_EN.fyx", "2.0.0"));
    WriteSettingsFor();
    StartWithUnit();
    messages.ClickButton("Ok");
    RunUpdate();

    EXPECT_EQ(Prompts(messages.Shown()), QStringList({"There are no new updates available"}));
    EXPECT_EQ(Said().last(), "There are no new updates available");
    EXPECT_EQ(form->height(), 197);
}

// A reply that ends early, an error page in place of the package, and a disk
// that refuses the package part-way all end with message 45 and leave neither
// a file nor a changed setting; the next run offers the download again.
TEST_F(OnlineUpdate, AFailedDownloadKeepsNothingAndTheNextRunDownloadsAgain)
{
    WritePackage(SitePath("fw/LV130_EN.fyx"), 1, 3, 0);
    WriteSettingsFor();
    StartWithUnit();
    const QByteArray settings = SettingsText();
    const struct {
        QByteArray list;
        std::optional<int> writesBeforeFailure;
    } cases[] = {
        // The test server reads the query of the requested name: the reply is
        // cut after 4096 bytes of the announced length.
        {"@LV130_EN.fyx?cut=4096&.fyx, 1.3.0, 2024-03-09, 40000\r\n", std::nullopt},
        {"@LV131_EN.fyx, 1.3.1, 2024-03-09, 40000\r\n", std::nullopt},
        // The package is two pieces long; the second does not reach the disk.
        {"@LV130_EN.fyx, 1.3.0, 2024-03-09, 40000\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        WriteSiteFile("fw/list_EN.txt", c.list);
        testsupport::MessageBoxAnswerer answers;
        answers.ClickButton("Yes").ClickButton("Ok");
        const qsizetype said = Said().size();
        platform::FailFileWritesAfter(c.writesBeforeFailure);
        RunUpdate();
        platform::FailFileWritesAfter(std::nullopt);

        ASSERT_EQ(answers.Shown().size(), 2);
        EXPECT_EQ(answers.Shown()[1].Prompt, "Error Downloading Firmware!");
        EXPECT_TRUE(Said().mid(said).contains("Error Downloading firmware"));
        EXPECT_TRUE(ProgramFolderFiles().isEmpty()) << ProgramFolderFiles().join(", ").toStdString();
        EXPECT_EQ(SettingsText(), settings);
        EXPECT_EQ(Control<controls::QXProgress>("Progress_0").Value(), 0);
        EXPECT_TRUE(modLumivane.Settings.FirmwareFileName.isEmpty());
    }

    WriteSiteFile("fw/list_EN.txt", ListEntry("LV130_EN.fyx", "1.3.0"));
    messages.ClickButton("Yes");
    confirmations.ClickButton("Cancel");
    RunUpdate();
    EXPECT_EQ(messages.Shown().value(0).Prompt.section("\r\n", 2, 2), "LV130_EN.fyx  v1.3.0");
    EXPECT_EQ(ProgramFolderFiles(), QStringList({"LV130_EN.fyx"}));
    EXPECT_EQ(SettingsValue("Filename"), "LV130_EN.fyx");
}

} // namespace
