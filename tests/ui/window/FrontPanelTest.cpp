// Risk: the painted buttons miss or steal presses at their edges, move a
// level past its range, show the wrong colour or slider, speak wrongly, wait
// for the sound device, or power-off leaves polls running or the settings
// unsaved.
#include "HeldSoundOutput.h"
#include "WaitFor.h"
#include "WindowTestSupport.h"

#include "ui/window/LcdScreens.h"

#include "app/ProgramState.h"
#include "platform/core/AnsiCodec.h"
#include "platform/forms/Colors.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Timer.h"
#include "platform/speech/EspeakVoice.h"
#include "resources/ResourcePaths.h"
#include "resources/UnitLayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

using resources::UnitButton;

// The copied block of a button: its rectangle without the right column and
// the bottom row.
QImage ButtonBlock(const QImage& image, UnitButton button)
{
    const resources::ButtonRect& r = resources::RectOf(button);
    // Both sides become RGB32 so a picture from a file and the shown picture compare pixel for
    // pixel whatever format each was stored in.
    return image.copy(r.left, r.top, r.right - r.left, r.bottom - r.top).convertToFormat(QImage::Format_RGB32);
}

QImage Picture(const char* path)
{
    return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_RGB32);
}

// A slider row with the knob at `knob` of `places`.
QString Slider(const QString& label, int places, int knob)
{
    // Knob 4 of 9 gives the label, three fill characters, the knob, then five fill characters.
    return label + QString(knob - 1, platform::AnsiChar(254)) + platform::AnsiChar(255)
           + QString(places - knob, platform::AnsiChar(254));
}

// Window tests that start the panel from chosen levels and work its picture, picLumivane, with the
// mouse.
class FrontPanel : public WindowTest {
protected:
    // Writes the two levels, plus any extra lines, as the settings file, starts the window on a
    // freshly initialised unit and polls once. It then forgets what the voice recorded, so a test
    // sees only what its own presses say.
    void StartWithLevels(int lcdLevel, int soundLevel, const QByteArray& extra = {})
    {
        WriteSettings("[LUMIVANE]\r\nLcdLevel=" + QByteArray::number(lcdLevel)
                      + "\r\nSoundLevel=" + QByteArray::number(soundLevel) + "\r\n" + extra);
        ASSERT_EQ(unit.Ctl({"init"}), 0);
        StartAndComplete();
        Poll();
        voice->Phrases.clear();
        voice->Volumes.clear();
    }
    platform::PictureBox& picLumivane() const { return Control<platform::PictureBox>("picLumivane"); }
    QImage Shown() const { return picLumivane().Image().convertToFormat(QImage::Format_RGB32); }
    // The mouse moved to a point of the picture, which may lie between pixels.
    void MoveMouseTo(QPointF at) const
    {
        // Sent directly because QTest::mouseMove takes whole pixels only; this way a fractional
        // point reaches the picture unrounded.
        QMouseEvent move(QEvent::MouseMove, at, picLumivane().mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&picLumivane(), &move);
    }
};

} // namespace

TEST_F(FrontPanel, EveryEdgeOfEveryButtonIsOnTheButton)
{
    StartAndComplete();
    // Points just inside and just outside button edges; the custom pointer marks a point on a
    // button. 449 and 450 lie on the two adjoining volume keys, yet 449.5 between them lies on
    // neither.
    const struct {
        QPointF at;
        bool onAButton;
    } cases[] = {
        {{449, 41}, true},  {{450, 41}, true},    {{417, 68}, true},   {{473, 68}, true},  {{474, 68}, false},
        {{416, 40}, false}, {{449.5, 41}, false}, {{417, 84}, true},   {{473, 110}, true}, {{473, 111}, false},
        {{416, 138}, true}, {{474, 167}, true},   {{475, 167}, false}, {{100, 174}, true}, {{99, 160}, false},
        {{61, 57}, true},   {{140, 138}, true},   {{140, 144}, true},  {{60, 100}, false}, {{100, 139}, false},
    };
    for (const auto& c : cases) {
        MoveMouseTo(c.at);
        EXPECT_EQ(picLumivane().Pointer(),
                  c.onAButton ? platform::MousePointer::Custom : platform::MousePointer::Default)
            << c.at.x() << "," << c.at.y();
    }
}

TEST_F(FrontPanel, TheColumnBetweenTheDownAndUpKeysBelongsToTheDownKeys)
{
    StartWithLevels(5, 5);
    const QImage pressedPicture = Picture(resources::kUnitPressedPicture);
    // Column 449 is drawn with the down key and 450 with the up key, for both the volume and the
    // contrast pair.
    const struct {
        QPoint at;
        UnitButton pressed;
        UnitButton released;
    } cases[] = {
        {{449, 41}, UnitButton::VolumeDown, UnitButton::VolumeUp},
        {{450, 41}, UnitButton::VolumeUp, UnitButton::VolumeDown},
        {{449, 110}, UnitButton::ContrastDown, UnitButton::ContrastUp},
        {{450, 84}, UnitButton::ContrastUp, UnitButton::ContrastDown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        const QImage normal = Shown();
        QTest::mousePress(&picLumivane(), Qt::LeftButton, {}, c.at);
        // Only the two button blocks are compared, because the LCD changes with every press.
        EXPECT_EQ(ButtonBlock(Shown(), c.pressed), ButtonBlock(pressedPicture, c.pressed));
        EXPECT_EQ(ButtonBlock(Shown(), c.released), ButtonBlock(normal, c.released));
        QTest::mouseRelease(&picLumivane(), Qt::LeftButton, {}, c.at);
    }
    // Each pair is one down and one up press, so both levels end where they began.
    EXPECT_EQ(modLumivane.Settings.SoundLevel, 5) << "down, then up";
    EXPECT_EQ(modLumivane.Settings.LcdLevel, 5);
}

TEST_F(FrontPanel, AButtonIsDrawnPressedWhileHeldAndReleasedAfter)
{
    StartWithLevels(5, 5);
    const QImage normal = Picture(resources::kUnitPicture);
    const QImage pressed = Picture(resources::kUnitPressedPicture);
    QTest::mousePress(&picLumivane(), Qt::LeftButton, {}, CentreOf(UnitButton::VolumeDown));
    EXPECT_EQ(ButtonBlock(Shown(), UnitButton::VolumeDown), ButtonBlock(pressed, UnitButton::VolumeDown));
    EXPECT_EQ(ButtonBlock(Shown(), UnitButton::VolumeUp), ButtonBlock(normal, UnitButton::VolumeUp));
    QTest::mouseRelease(&picLumivane(), Qt::LeftButton, {}, CentreOf(UnitButton::VolumeDown));
    // After the release the picture is the unpressed one again in every pixel.
    EXPECT_EQ(Shown(), normal);
    // One VolumeDown press takes the level from 5 to 4.
    EXPECT_EQ(modLumivane.Settings.SoundLevel, 4);
}

TEST_F(FrontPanel, TheHandCursorShowsOverButtonsOnly)
{
    StartAndComplete();
    QTest::mouseMove(&picLumivane(), CentreOf(UnitButton::Help));
    EXPECT_EQ(picLumivane().Pointer(), platform::MousePointer::Custom);
    QTest::mouseMove(&picLumivane(), QPoint(300, 30));
    EXPECT_EQ(picLumivane().Pointer(), platform::MousePointer::Default);
}

TEST_F(FrontPanel, OnlyTheLeftButtonPressesAButton)
{
    StartWithLevels(5, 5);
    // A right click on VolumeUp leaves the level at 5.
    QTest::mouseClick(&picLumivane(), Qt::RightButton, {}, CentreOf(UnitButton::VolumeUp));
    EXPECT_EQ(modLumivane.Settings.SoundLevel, 5);
}

TEST_F(FrontPanel, ADoubleClickOnVolumeUpRaisesTheLevelByTwo)
{
    StartWithLevels(5, 3);
    // As the platform delivers it: press, release, the second press as a
    // double click, release.
    QWidget* picture = &picLumivane();
    const QPoint at = CentreOf(UnitButton::VolumeUp);
    // Both presses count: the double-click event stands for the second press, so the level goes
    // from 3 to 5.
    QTest::mouseClick(picture, Qt::LeftButton, {}, at);
    QTest::mouseDClick(picture, Qt::LeftButton, {}, at);
    QTest::mouseRelease(picture, Qt::LeftButton, {}, at);
    EXPECT_EQ(modLumivane.Settings.SoundLevel, 5);
}

TEST_F(FrontPanel, ContrastMovesWithinItsRangeWithColourSliderAndSpeech)
{
    // Contrast runs from 1 to 9 and stops at either end; each level has its own LCD colour, a
    // nine-place slider and a spoken "LCD" with its number.
    const struct {
        int from;
        UnitButton button;
        int to;
        QRgb colour;
    } cases[] = {
        {1, UnitButton::ContrastDown, 1, qRgb(133, 148, 201)},
        {5, UnitButton::ContrastDown, 4, qRgb(218, 178, 150)},
        {8, UnitButton::ContrastUp, 9, qRgb(248, 246, 238)},
        {9, UnitButton::ContrastUp, 9, qRgb(248, 246, 238)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        StartWithLevels(c.from, 5);
        PressKey(c.button);
        EXPECT_EQ(modLumivane.Settings.LcdLevel, c.to);
        EXPECT_EQ(LcdPixel(1, 1), platform::FromQRgb(c.colour));
        EXPECT_EQ(Row(4), Slider("Contrast ", 9, c.to));
        EXPECT_EQ(voice->Said(), QStringList{"LCD" + QString::number(c.to)});
        EXPECT_TRUE(DotLit(10, 1)) << "the battery frame is drawn again";
        // Closes this case's window so the next case starts a new one from its own settings.
        form.reset();
    }
}

TEST_F(FrontPanel, VolumeMovesWithinItsRangeWithSliderAndSpeech)
{
    // Volume runs from 0 to 9; the slider has ten places with the knob at the level plus one, and
    // level 0 speaks nothing. Each listed voice volume is ten times the level plus one, so level 4
    // gives 50.
    const struct {
        int from;
        UnitButton button;
        int to;
        QStringList said;
        std::vector<int> volumes;
    } cases[] = {
        {9, UnitButton::VolumeUp, 9, {"Volume 9"}, {100}},
        {5, UnitButton::VolumeDown, 4, {"Volume 4"}, {50}},
        {1, UnitButton::VolumeDown, 0, {}, {}},
        {0, UnitButton::VolumeDown, 0, {}, {}},
        {0, UnitButton::VolumeUp, 1, {"Volume 1"}, {20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        StartWithLevels(5, c.from);
        PressKey(c.button);
        EXPECT_EQ(modLumivane.Settings.SoundLevel, c.to);
        EXPECT_EQ(Row(4), Slider("Volume  ", 10, c.to + 1));
        EXPECT_EQ(voice->Said(), c.said);
        // Compared as vectors: Qt 6.4 compares an emptied QList<int> with an
        // empty one by passing a null pointer to memcmp.
        EXPECT_EQ(std::vector<int>(voice->Volumes.cbegin(), voice->Volumes.cend()), c.volumes);
        form.reset();
    }
}

TEST_F(FrontPanel, WhileTheVoiceIsStillSpeakingOnlyTheNumberIsSaid)
{
    StartWithLevels(5, 5);
    // With the voice busy, each press says only the new number, with flags that purge the busy
    // phrase first.
    voice->Speaking = true;
    PressKey(UnitButton::VolumeUp);
    PressKey(UnitButton::ContrastUp);
    EXPECT_EQ(voice->Said(), QStringList({"6", "6"}));
    for (const SpokenPhrase& phrase : voice->Phrases) {
        EXPECT_EQ(phrase.Flags,
                  platform::SpeakFlag::Async | platform::SpeakFlag::PurgeBeforeSpeak | platform::SpeakFlag::IsXml);
    }
}

// The window with the real voice, whose sound output the test holds.
class FrontPanelWithHeldSound : public FrontPanel {
protected:
    // The window's voice is a real eSpeak voice writing to the held output; windowVoice keeps a
    // plain pointer to it, since the window owns the voice.
    void SetUp() override
    {
        FrontPanel::SetUp();
        otherVoice = [this] {
            std::unique_ptr<platform::Voice> made(platform::EspeakVoice::CreateToSink(output.Sink()));
            windowVoice = made.get();
            return made;
        };
    }
    // Outlives the window's voice, which the base's TearDown releases.
    testsupport::HeldSoundOutput output;
    // Set when the window asks for its voice, and null until then.
    platform::Voice* windowVoice = nullptr;
};

TEST_F(FrontPanelWithHeldSound, APressShowsItsSliderWhileTheSoundOutputHoldsTheVoice)
{
    StartWithLevels(5, 5);
    // Hold blocks the sound output, so the first phrase leaves the voice's thread waiting inside
    // it.
    output.Hold();
    PressKey(UnitButton::VolumeUp);
    ASSERT_TRUE(output.WaitUntilThreadWaits());
    // These presses must still change the levels and the slider while that thread waits.
    PressKey(UnitButton::VolumeUp);
    PressKey(UnitButton::ContrastUp);
    EXPECT_EQ(modLumivane.Settings.SoundLevel, 7);
    EXPECT_EQ(modLumivane.Settings.LcdLevel, 6);
    EXPECT_EQ(Row(4), Slider("Contrast ", 9, 6));
    // Not the voice's state: a phrase held past its own time counts as said,
    // and how long the presses took depends on the machine.
    ASSERT_NE(windowVoice, nullptr);
    EXPECT_TRUE(output.ThreadStillWaits()) << "the window waited for the sound output";
    // Once let go, the voice must reach Done; WaitFor polls until it does.
    output.LetGo();
    EXPECT_TRUE(testsupport::WaitFor([&] { return windowVoice->RunningState() == platform::VoiceRunningState::Done; }));
}

TEST_F(FrontPanel, ASliderGivesRowFourBackAfterASecondEvenWhenPressedTwice)
{
    // A plugged unit with a 3.7 V battery, so row 4 shows the voltage before any slider appears.
    ASSERT_EQ(unit.Ctl({"init", "--battery", "3.7"}), 0);
    ASSERT_EQ(unit.Ctl({"plug"}), 0);
    StartAndComplete();
    Poll();
    ASSERT_EQ(Row(4), "3.7 Volts");
    // Two presses share one timer: the second restarts the one-second tmrMisc, and a single tick
    // then restores the voltage and stops the timer.
    PressKey(UnitButton::VolumeDown);
    PressKey(UnitButton::ContrastDown);
    const auto& tmrMisc = Control<platform::Timer>("tmrMisc");
    EXPECT_EQ(tmrMisc.Interval(), 1000);
    EXPECT_TRUE(tmrMisc.Enabled());
    Tick("tmrMisc");
    EXPECT_EQ(Row(4), "3.7 Volts");
    EXPECT_FALSE(tmrMisc.Enabled());
}

TEST_F(FrontPanel, LevelsOutOfRangeFromTheSettingsMoveOneStepTowardsTheRange)
{
    // Level 12 from the settings lies above 9: up leaves it there and down moves it to 11. The LCD
    // keeps the designed default colour, the knob is held at place 9, and both presses still
    // speak.
    StartWithLevels(12, 5);
    const int32_t designed = *ui::ContrastColor(ui::kDefaultContrast);
    PressKey(UnitButton::ContrastUp);
    EXPECT_EQ(modLumivane.Settings.LcdLevel, 12);
    PressKey(UnitButton::ContrastDown);
    EXPECT_EQ(modLumivane.Settings.LcdLevel, 11);
    EXPECT_EQ(LcdPixel(1, 1), designed) << "no colour for a level out of range";
    EXPECT_EQ(Row(4), Slider("Contrast ", 9, 9));
    EXPECT_EQ(voice->Said(), QStringList({"LCD12", "LCD11"}));

    // Below the range, down leaves -3 and up gives -2 with the knob at the first place, and
    // neither is spoken, so only the two contrast phrases are said. Above the range the knob sits
    // at place 10 and the voice volume is 100.
    modLumivane.Settings.SoundLevel = -3;
    PressKey(UnitButton::VolumeDown);
    EXPECT_EQ(modLumivane.Settings.SoundLevel, -3);
    PressKey(UnitButton::VolumeUp);
    EXPECT_EQ(modLumivane.Settings.SoundLevel, -2);
    EXPECT_EQ(Row(4), Slider("Volume  ", 10, 1));
    EXPECT_EQ(voice->Said().size(), 2) << "nothing is spoken below level 1";
    modLumivane.Settings.SoundLevel = 15;
    PressKey(UnitButton::VolumeUp);
    EXPECT_EQ(Row(4), Slider("Volume  ", 10, 10));
    EXPECT_EQ(voice->Volumes.last(), 100);
}

TEST_F(FrontPanel, InAnotherLanguageNothingIsSpokenAndTheLevelsStillChange)
{
    // With German set no voice is made, yet both levels move.
    StartWithLevels(5, 5, "Language=DE\r\n");
    PressKey(UnitButton::VolumeUp);
    PressKey(UnitButton::ContrastUp);
    EXPECT_EQ(modLumivane.Settings.SoundLevel, 6);
    EXPECT_EQ(modLumivane.Settings.LcdLevel, 6);
    EXPECT_EQ(voice->Created, 0);
    EXPECT_EQ(Row(2), "Nicht verbunden") << "the poll screen is localised";
}

TEST_F(FrontPanel, WithoutASpeechServiceTheProgramRunsSilently)
{
    // The one attempt to make a voice fails, and the press still moves the level.
    voiceFails = true;
    StartWithLevels(5, 5);
    PressKey(UnitButton::VolumeUp);
    EXPECT_EQ(modLumivane.Settings.SoundLevel, 6);
    EXPECT_EQ(voice->Created, 1);
    // An update run, which waits for its phrases, goes through to its end.
    PressKey(UnitButton::CheckForUpdates);
    // Back at the closed height of 197 with keys reacting, so the run reached its end.
    EXPECT_EQ(form->height(), 197);
    EXPECT_TRUE(KeysReact());
}

TEST_F(FrontPanel, AnUpdateRunGoesOnOnlyOnceItsPhraseIsSpoken)
{
    StartAndComplete();
    Poll(); // the not-connected screen speaks once; later polls are silent
    voice->Phrases.clear();
    QStringList saidWhileSpeaking;
    // When the update run's first phrase is heard, the voice reports itself busy for 300 ms; what
    // has been said when that ends shows whether the run waited.
    voice->Heard = [&](const SpokenPhrase& phrase) {
        if (phrase.Text != "Checking for Updates")
            return;
        voice->Speaking = true;
        QTimer::singleShot(300, [&] {
            saidWhileSpeaking = voice->Said();
            voice->Speaking = false;
        });
    };
    QElapsedTimer waited;
    waited.start();
    PressKey(UnitButton::CheckForUpdates);
    voice->Heard = {};
    // 250 rather than 300 leaves room for timer slack.
    EXPECT_GE(waited.elapsed(), 250);
    EXPECT_EQ(saidWhileSpeaking, QStringList{"Checking for Updates"}) << "the run went on while its phrase was spoken";
    EXPECT_GT(voice->Said().size(), 1) << "the run said nothing more after its first phrase";
}

TEST_F(FrontPanel, PowerOffSavesStopsPollingSaysGoodbyeAndEnds)
{
    ASSERT_EQ(unit.Ctl({"init"}), 0);
    ASSERT_EQ(unit.Ctl({"plug"}), 0);
    // Levels 7 and 6 in the settings; the VolumeUp press below raises the sound level to 7 before
    // power-off.
    WriteSettings("[LUMIVANE]\r\nLcdLevel=7\r\nSoundLevel=6\r\n");
    StartAndComplete();
    Poll();
    // A known position, so the saved Left and Top can be checked.
    form->move(120, 90);
    PressKey(UnitButton::VolumeUp);
    // Cleared so that only commands sent after power-off would show.
    unit.ClearLog();

    // The press alone powers off: the window shrinks to 197, saves padded settings with levels and
    // position, says Goodbye and ends with code 0.
    QTest::mousePress(&picLumivane(), Qt::LeftButton, {}, CentreOf(UnitButton::PowerOff));
    EXPECT_FALSE(KeysReact());
    EXPECT_EQ(form->height(), 197);
    const QByteArray saved = SettingsText();
    EXPECT_TRUE(saved.contains("LcdLevel     = 7")) << saved.constData();
    EXPECT_TRUE(saved.contains("SoundLevel   = 7")) << saved.constData();
    EXPECT_TRUE(saved.contains("Left         = " + QByteArray::number(qRound(form->Left())))) << saved.constData();
    EXPECT_TRUE(saved.contains("Top          = " + QByteArray::number(qRound(form->Top())))) << saved.constData();
    EXPECT_EQ(voice->Said().last(), "Goodbye");
    EXPECT_EQ(endings, QList<int>{0});
    EXPECT_FALSE(form->IsLoaded());

    // The unload released the voice and stopped both timers.
    EXPECT_TRUE(voice->Released);
    EXPECT_FALSE(Control<platform::Timer>("tmrBattery").Enabled());
    EXPECT_FALSE(Control<platform::Timer>("tmrMisc").Enabled());

    // A poll and the late release after the unload must send nothing to the unit.
    Poll();
    QTest::mouseRelease(&picLumivane(), Qt::LeftButton, {}, CentreOf(UnitButton::PowerOff));
    EXPECT_EQ(unit.Log(), QStringList()) << "no command goes to the unit";
}

TEST_F(FrontPanel, PowerOffShowsTheWelcomePictureInTheDesignedColour)
{
    // Level 2 is set, yet the welcome picture is drawn on the designed default contrast colour.
    StartWithLevels(2, 5);
    const QImage welcome(QString::fromLatin1(resources::kWelcomePicture));
    PressKey(UnitButton::PowerOff);
    const auto& lcd = Control<platform::PictureBox>("picLCD");
    EXPECT_EQ(lcd.BackColor(), *ui::ContrastColor(ui::kDefaultContrast));
    EXPECT_EQ(lcd.GetPixel(100, 30), platform::FromQRgb(welcome.pixel(100, 30)));
}

TEST_F(FrontPanel, TheUnloadReleasesTheMessageBoxAndNoVoiceWhenNoneWasMade)
{
    // French, so no voice is made and the unload has none to release.
    StartWithLevels(5, 5, "Language=FR\r\n");
    // A box that notes its release.
    struct WatchedBox final : CustomMessageBox {
        explicit WatchedBox(bool& released) : released_(released) {}
        ~WatchedBox() override { released_ = true; }
        int32_t ShowMsg(const QString&, const std::optional<QString>&, const QStringList&) override { return 0; }
        bool& released_;
    };
    bool released = false;
    // The CustomMessage call that follows makes the factory's box, so the unload has one to
    // release.
    SetCustomMessageFactory([&] { return std::make_unique<WatchedBox>(released); });
    (void)CustomMessage();
    form->Unload();
    EXPECT_TRUE(released);
    // Cleared so later tests get the default box.
    SetCustomMessageFactory({});
    EXPECT_EQ(voice->Created, 0);
    EXPECT_EQ(endings, QList<int>{0});
    // The unload alone leaves the file exactly as written, unlike power-off, which writes the
    // padded form.
    EXPECT_EQ(SettingsText(), "[LUMIVANE]\r\nLcdLevel=5\r\nSoundLevel=5\r\nLanguage=FR\r\n")
        << "the unload saves nothing";
}

TEST_F(FrontPanel, HelpOpensTheHelpFileWithTheDesktopViewer)
{
    QTemporaryDir bin;
    const QString opened = bin.filePath(QStringLiteral("opened"));
    // A script named xdg-open, put first on PATH, writes its first argument to the file at opened.
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(opened) + "'\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);

    StartAndComplete();
    PressKey(UnitButton::Help);
    // PATH is restored once the press returns, though the opener may still be starting in its own
    // process.
    qputenv("PATH", path);

    QFile record(opened);
    QElapsedTimer waited;
    waited.start();
    // The opener runs apart from the test, so its record is awaited for up to ten seconds.
    while (!record.exists() && waited.elapsed() < 10000)
        QTest::qWait(20);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    // The opener must have received the help file in the program folder.
    EXPECT_EQ(QString::fromLocal8Bit(record.readAll()), programDir.filePath(QStringLiteral("Lumivane.chm")));
    EXPECT_EQ(Shown(), Picture(resources::kUnitPicture)) << "help is drawn released when its action returns";
}

TEST_F(FrontPanel, TheUpdateButtonOpensTheWindowOntoThePanelAndClosesItAgain)
{
    StartAndComplete();
    int heightDuringRun = 0;
    bool panelReadyDuringRun = true;
    // Sampled at the run's first yield after its opening phrase.
    QTimer::singleShot(100, [&] {
        heightDuringRun = form->height();
        panelReadyDuringRun = KeysReact();
    });
    PressKey(UnitButton::CheckForUpdates);
    // During the run the window is 473 high and keys are ignored; afterwards it is 197 high and
    // keys react again.
    EXPECT_EQ(heightDuringRun, 473);
    EXPECT_FALSE(panelReadyDuringRun);
    EXPECT_EQ(form->height(), 197);
    EXPECT_TRUE(KeysReact());
}

TEST_F(FrontPanel, APressOutsideTheButtonsDragsTheWindow)
{
    StartAndComplete();
    const QPoint start = form->pos();
    QWidget* picture = &picLumivane();
    // The pointer rests where it is pressed, as a user's does.
    QTest::mouseMove(picture, QPoint(300, 30));
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(300, 30));
    // A 40 by 20 move while the button is held drags the window by the same amount.
    QTest::mouseMove(picture, QPoint(340, 50));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(340, 50));
    EXPECT_EQ(form->pos(), start + QPoint(40, 20));
    QTest::mouseMove(picture, QPoint(360, 60));
    EXPECT_EQ(form->pos(), start + QPoint(40, 20)) << "the drag ends with the release";
}
