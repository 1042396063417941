// Risk: the program starts in the wrong order, under a system it refuses, with
// the window in the wrong shape or place, or never finishes starting up.
#include "WindowTestSupport.h"

#include "ui/window/LcdScreens.h"
#include "ui/window/ProgramStart.h"

#include "app/ProgramState.h"
#include "platform/driver/DriverLibrary.h"
#include "platform/forms/Colors.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Timer.h"
#include "platform/forms/Twips.h"
#include "resources/ResourcePaths.h"

#include <QApplication>
#include <QDir>
#include <QTest>

namespace {

// Settings text used by most tests: Top and Left are in twips (the load test converts them with
// PixelsFromTwipsX/Y), and LcdLevel 3 is the contrast the start-up tick must apply. The refusal
// test checks the file stays byte for byte as written.
constexpr QByteArrayView kSettings = "[LUMIVANE]\r\nTop=1500\r\nLeft=3000\r\nLcdLevel=3\r\nSoundLevel=4\r\n";

// Turns a Qt QRgb into the platform's packed colour, dropping alpha, so that pixels of the welcome
// image can be compared with LcdPixel values.
int32_t Rgb(QRgb rgb)
{
    return platform::RgbColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// StartProgram returning nullptr does not by itself show that no main window was built, so every
// top-level widget is searched for a frmLumivane.
bool MainWindowExists()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<ui::frmLumivane*>(widget))
            return true;
    }
    return false;
}

// Message box that never opens: each prompt goes to the callback and ShowMsg answers 1, so
// start-up carries on without anyone clicking.
class RecordingMessageBox final : public CustomMessageBox {
public:
    explicit RecordingMessageBox(std::function<void(const QString&)> onShow) : onShow_(std::move(onShow)) {}
    int32_t ShowMsg(const QString& prompt, const std::optional<QString>&, const QStringList&) override
    {
        onShow_(prompt);
        return 1;
    }

private:
    // Called once per shown message, before ShowMsg returns.
    std::function<void(const QString&)> onShow_;
};

} // namespace

using StartUp = WindowTest;

// When is64BitSystem answers true, StartProgram must stop before it reads settings or languages,
// loads the driver library or makes a voice; the checks below prove each of these was skipped.
TEST_F(StartUp, UnderA64BitSystemOnlyTheRefusalIsShown)
{
    WriteSettings(kSettings.toByteArray());
    ui::StartOptions options;
    options.is64BitSystem = [] { return true; };
    options.location = {programDir.path(), QStringLiteral("Lumivane")};
    // The voice is wrapped around the fixture's recorder, so any creation or phrase would show in
    // its counters, whose sum must stay 0.
    options.makeVoice = [this]() -> std::unique_ptr<platform::Voice> {
        return std::make_unique<RecordingVoice>(voice);
    };

    EXPECT_EQ(ui::StartProgram(options), nullptr);

    ASSERT_EQ(plainMessages.size(), 1);
    EXPECT_EQ(plainMessages[0].Text, "This application does not run on the 64-bit Windows platform");
    EXPECT_EQ(plainMessages[0].Icon, PlainMessageIcon::Critical);
    EXPECT_EQ(plainMessages[0].Title, "Lumivane");
    EXPECT_FALSE(MainWindowExists());
    // The file says LcdLevel=3, so a 0 here shows the settings were never read.
    EXPECT_EQ(modLumivane.Settings.LcdLevel, 0) << "no settings read";
    EXPECT_TRUE(modLumivane.Languages.isEmpty());
    EXPECT_EQ(SettingsText(), kSettings.toByteArray());
    EXPECT_EQ(unit.Log(), QStringList()) << "the driver library stays untouched";
    EXPECT_EQ(voice->Created + voice->Phrases.size(), 0);
}

// makeVoice returns nullptr here, so the window must start and load even without a voice.
TEST_F(StartUp, ANative64BitBuildStartsTheWindow)
{
    EXPECT_FALSE(ui::RunsUnder64BitSystem());
    ui::StartOptions options;
    options.is64BitSystem = [] { return false; };
    options.location = {programDir.path(), QStringLiteral("Lumivane")};
    options.makeVoice = [] { return nullptr; };
    form = ui::StartProgram(options);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(plainMessages.isEmpty());
}

TEST_F(StartUp, LoadShowsTheCollapsedShapedWindowWithTheWelcomePicture)
{
    WriteSettings(kSettings.toByteArray());
    StartWindow();
    const ModLumivane& s = modLumivane;

    EXPECT_EQ(QDir::current().canonicalPath(), QDir(programDir.path()).canonicalPath());
    EXPECT_EQ(s.LanguageCount(), 6);
    EXPECT_EQ(s.Settings.LcdLevel, 3);
    EXPECT_TRUE(s.Unit.FirstRefresh);
    EXPECT_EQ(s.Unit.ConnectTick, -1);

    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Lumivane");
    // The collapsed window has a fixed 537 x 197 size whatever the settings; only its position
    // comes from the file.
    EXPECT_EQ(form->size(), QSize(537, 197));
    EXPECT_EQ(form->pos(), QPoint(platform::PixelsFromTwipsX(3000), platform::PixelsFromTwipsY(1500)));
    // Cut to the unit's outline.
    EXPECT_FALSE(form->mask().contains(QPoint(0, 0)));
    // The corner lies outside the outline mask and a point near the middle lies inside it.
    EXPECT_TRUE(form->mask().contains(QPoint(268, 100)));

    // The driver library's version is read, but no poll runs yet.
    EXPECT_EQ(s.Unit.DllVersion.Text(), "1.4.2");
    EXPECT_EQ(CallsTo("getDllVersion"), 1);
    EXPECT_EQ(CallsTo("BulkOpen"), 0);

    // The welcome picture shows through a grid of background-coloured dots,
    // in the designed colour whatever the contrast level.
    const QImage welcome(QString::fromLatin1(resources::kWelcomePicture));
    // The sample points chosen here: (0,0) and (100,30) must match the welcome image, while (1,1),
    // (223,89) and (101,31) show the designed default-contrast colour even though the file sets
    // level 3.
    const int32_t designed = *ui::ContrastColor(ui::kDefaultContrast);
    EXPECT_EQ(LcdPixel(0, 0), Rgb(welcome.pixel(0, 0)));
    EXPECT_EQ(LcdPixel(100, 30), Rgb(welcome.pixel(100, 30)));
    EXPECT_EQ(LcdPixel(1, 1), designed);
    EXPECT_EQ(LcdPixel(223, 89), designed);
    EXPECT_EQ(LcdPixel(101, 31), designed);

    // The voice is woken with an empty phrase and gets the saved volume.
    ASSERT_EQ(voice->Phrases.size(), 1);
    EXPECT_EQ(voice->Phrases[0].Text, "");
    EXPECT_FALSE(voice->Phrases[0].Flags.testFlag(platform::SpeakFlag::Async));
    EXPECT_EQ(voice->Volumes, QList<int>{50});

    // The start-up tick comes three seconds later; no poll before it.
    EXPECT_FALSE(KeysReact());
    EXPECT_TRUE(Control<platform::Timer>("tmrMisc").Enabled());
    EXPECT_EQ(Control<platform::Timer>("tmrMisc").Interval(), 3000);
    EXPECT_EQ(Control<platform::Timer>("tmrBattery").Interval(), 0);
}

TEST_F(StartUp, TheStartUpTickAppliesTheContrastAndStartsPolling)
{
    WriteSettings(kSettings.toByteArray());
    StartWindow();
    // Fires the start-up tick directly instead of waiting three seconds.
    Tick("tmrMisc");

    const auto& lcd = Control<platform::PictureBox>("picLCD");
    const int32_t contrast3 = *ui::ContrastColor(3);
    EXPECT_EQ(lcd.BackColor(), contrast3);
    EXPECT_TRUE(lcd.Picture().isNull()) << "the welcome picture is gone";
    EXPECT_EQ(LcdPixel(1, 1), contrast3);
    // The battery frame: divider, outline and terminals with a gap.
    EXPECT_TRUE(DotLit(10, 1));
    EXPECT_TRUE(DotLit(10, 43));
    EXPECT_TRUE(DotLit(1, 30));
    EXPECT_TRUE(DotLit(7, 43));
    EXPECT_TRUE(DotLit(2, 29));
    // (4,29) is the gap between the terminals, and (4,41) stays unlit because no battery level has
    // been polled yet.
    EXPECT_FALSE(DotLit(4, 29));
    EXPECT_FALSE(DotLit(4, 41)) << "an empty gauge before the first poll";

    EXPECT_TRUE(KeysReact());
    EXPECT_TRUE(Control<platform::Timer>("tmrBattery").Enabled());
    EXPECT_EQ(Control<platform::Timer>("tmrBattery").Interval(), 1000);
    EXPECT_EQ(CallsTo("BulkOpen"), 0) << "the first poll comes a second later";

    // The contrast display armed the one-shot timer once more; its tick finds
    // nothing to do and stops it.
    EXPECT_TRUE(Control<platform::Timer>("tmrMisc").Enabled());
    // The image is kept so the test can show that the second tick changes nothing on the LCD.
    const QImage shown = lcd.Image();
    Tick("tmrMisc");
    EXPECT_FALSE(Control<platform::Timer>("tmrMisc").Enabled());
    EXPECT_EQ(lcd.Image(), shown);
}

TEST_F(StartUp, DuringStartUpAPressOnAButtonDoesNothing)
{
    StartWindow();
    auto& picture = Control<platform::PictureBox>("picLumivane");
    const QImage before = picture.Image();
    // No settings are written in this test, and a Volume Up press during start-up must leave the
    // sound level at 9.
    QTest::mouseClick(&picture, Qt::LeftButton, {}, CentreOf(resources::UnitButton::VolumeUp));
    EXPECT_EQ(modLumivane.Settings.SoundLevel, 9);
    EXPECT_EQ(picture.Image(), before) << "no button drawn pressed";
    EXPECT_EQ(voice->Said(), QStringList());
}

TEST_F(StartUp, AMissingDriverLibraryIsReportedBeforeTheWindowShows)
{
    QTemporaryDir emptyFolder;
    // An empty temporary folder is used as the driver folder, so loading the driver library fails.
    platform::SetDriverFolder(emptyFolder.path());
    QList<bool> windowShownAtMessage;
    // Each message records whether the form was already visible when it was shown; only a single
    // false is accepted.
    SetCustomMessageFactory([&] {
        return std::make_unique<RecordingMessageBox>(
            [&](const QString&) { windowShownAtMessage.append(form && form->isVisible()); });
    });
    StartWindow();
    // Clears the factory so the recording box does not outlive this test.
    SetCustomMessageFactory({});
    EXPECT_EQ(windowShownAtMessage, QList<bool>{false});
    ASSERT_FALSE(endings.isEmpty());
    // The first recorded ending carries a nonzero value.
    EXPECT_NE(endings[0], 0);
}
