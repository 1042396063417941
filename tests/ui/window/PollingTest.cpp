// Risk: the poll shows the wrong screen, speaks or saves at the wrong moment,
// or sends the GPS-off command never, twice, or to a unit that went away.
#include "WindowTestSupport.h"

#include "ui/window/LcdScreens.h"

#include "app/ProgramState.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Timer.h"

#include <QJsonObject>
#include <QLocale>

namespace {

// These are rows 1 to 4 of the screen shown when no unit answers; the battery row is checked
// separately.
const QStringList kNotConnectedScreen{"Lumivane", "Not Connected", "EXE v1.0.0", "DLL v1.4.2"};

class Polling : public WindowTest {
protected:
    // Only rows 1 to 4 are collected; row 5 is left out.
    QStringList Screen() { return {Row(1), Row(2), Row(3), Row(4)}; }
    // Each call re-initialises the simulated unit with these options. An ASSERT here ends only
    // this helper, not the calling test.
    void Init(const QStringList& options = {}) { ASSERT_EQ(unit.Ctl(QStringList{"init"} + options), 0); }
    void Plug() { ASSERT_EQ(unit.Ctl({"plug"}), 0); }
    void Unplug() { ASSERT_EQ(unit.Ctl({"unplug"}), 0); }
    int GpsOffCommands() const { return CallsTo("killGPS"); }
    // Lit rows of the battery gauge, counted up from its bottom.
    int GaugeRows()
    {
        // Walks up column 4 from pixel row 41 and stops at the first unlit dot, so the result is 0
        // to 10. For example, if 41 is lit and 40 is not, the result is 1.
        int rows = 0;
        while (rows < 10 && DotLit(4, 41 - rows))
            ++rows;
        return rows;
    }
};

} // namespace

TEST_F(Polling, WithoutAUnitTheFirstPollShowsNotConnectedAndLaterPollsStayQuiet)
{
    Init();
    StartAndComplete();
    Poll();
    EXPECT_EQ(Screen(), kNotConnectedScreen);
    EXPECT_EQ(voice->Said(), QStringList{"Lumivane Not Connected"});
    // The first poll must have cleared the first-refresh flag.
    EXPECT_FALSE(modLumivane.Unit.FirstRefresh);
    EXPECT_EQ(GaugeRows(), 0);

    Poll();
    Poll();
    EXPECT_EQ(Screen(), kNotConnectedScreen);
    EXPECT_EQ(voice->Said().size(), 1);
    // Every poll tries to open the link again, so three polls make at least three BulkOpen calls.
    EXPECT_GE(CallsTo("BulkOpen"), 3);
    EXPECT_TRUE(SettingsText().isEmpty()) << "nothing saved without a unit";
    EXPECT_TRUE(Control<platform::Timer>("tmrBattery").Enabled());
}

TEST_F(Polling, PluggingInShowsTheUnitSpeaksAndSavesAndUnpluggingShowsNotConnected)
{
    Init({"--serial", "4711", "--firmware", "1.2.7", "--battery", "3.72"});
    StartAndComplete();
    Poll();
    Plug();
    Poll();
    // 3.72 volts shows with one decimal as 3.7, and the gauge is full.
    EXPECT_EQ(Screen(), QStringList({"Lumivane v1.2.7", "Connected", "Serial #4711-EN", "3.7 Volts"}));
    EXPECT_EQ(voice->Said(), QStringList({"Lumivane Not Connected", "Lumivane Connected"}));
    EXPECT_TRUE(modLumivane.Unit.Connected);
    EXPECT_EQ(modLumivane.Unit.FwVersion.Text(), "1.2.7");
    EXPECT_EQ(GaugeRows(), 10);
    const QByteArray saved = SettingsText();
    EXPECT_TRUE(saved.contains("LcdLevel")) << saved.constData();
    EXPECT_TRUE(saved.contains(QByteArray::number(qRound(form->Left())))) << saved.constData();

    // While connected each poll reads the battery again, and speaks nothing.
    ASSERT_EQ(unit.Ctl({"battery", "2.0"}), 0);
    Poll();
    EXPECT_EQ(Row(4), "2.0 Volts");
    EXPECT_EQ(GaugeRows(), 1);
    EXPECT_EQ(voice->Said().size(), 2);

    Unplug();
    Poll();
    EXPECT_EQ(Screen(), kNotConnectedScreen);
    EXPECT_FALSE(modLumivane.Unit.Connected);
    EXPECT_EQ(modLumivane.Unit.BatteryVolts, 0);
    EXPECT_EQ(GaugeRows(), 0);
    EXPECT_EQ(voice->Said().last(), "Lumivane Not Connected");
}

TEST_F(Polling, ASaveWhileMinimisedKeepsThePositionSavedLastInTheNormalState)
{
    Init();
    StartAndComplete();
    form->move(120, 90);
    Plug();
    Poll();
    const QByteArray normal = SettingsText();
    // The saved layout pads the key name with spaces before the equals sign.
    ASSERT_TRUE(normal.contains("Left         = " + QByteArray::number(qRound(form->Left())))) << normal.constData();

    // A minimised window's place is not the one it comes back to.
    form->setWindowState(Qt::WindowMinimized);
    form->move(300, 200);
    Unplug();
    Poll();
    Plug();
    Poll();
    EXPECT_EQ(voice->Said().count("Lumivane Connected"), 2) << "the unit was found again, which saves";
    EXPECT_EQ(SettingsText(), normal);
}

TEST_F(Polling, AFailedBatteryReadingShowsZeroVoltsAndKeepsTheConnection)
{
    Init({"--battery", "3.5"});
    Plug();
    StartAndComplete();
    Poll();
    // The failed reading gives 0.0 volts and an empty gauge, but the unit stays connected.
    ASSERT_EQ(unit.Ctl({"fail", "battery", "1"}), 0);
    Poll();
    EXPECT_EQ(Row(4), "0.0 Volts");
    EXPECT_TRUE(modLumivane.Unit.Connected);
    EXPECT_EQ(GaugeRows(), 0);
}

TEST_F(Polling, TheVoltageIsWrittenInTheUsersLocale)
{
    const QLocale previous;
    // The locale is set before start-up and restored only after the poll has drawn row 4, so the
    // row keeps its comma decimal.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Init({"--battery", "3.72"});
    Plug();
    StartAndComplete();
    Poll();
    QLocale::setDefault(previous);
    EXPECT_EQ(Row(4), "3,7 Volts");
}

TEST_F(Polling, TheSerialRowNamesTheUnitsLanguageOrQuestionMarks)
{
    const struct {
        QStringList options;
        QString row3;
    } cases[] = {
        {{"--serial", "12", "--language", "DE"}, "Serial #12-DE"},
        {{"--serial", "12", "--language", "FFFF"}, "Serial #12-EN"},
        {{"--serial", "12", "--language", "**"}, "Serial #12-??"},
        {{"--serial", "12", "--language", "5858"}, "Serial #12-??"},
        {{"--no-marker"}, ""},
    };
    Init();
    StartAndComplete();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        // Re-initialising leaves the unit unplugged, so one poll sees it gone and the next finds
        // it afresh.
        Init(c.options);
        Poll(); // the unit is gone after init
        Plug();
        Poll();
        EXPECT_EQ(Row(2), "Connected");
        EXPECT_EQ(Row(3), c.row3);
    }
}

TEST_F(Polling, TheGpsGoesOffOnceTwentySecondsAfterTheUnitWasFound)
{
    Init();
    Plug();
    StartAndComplete();
    Poll(); // found now
    // At 19999 ms no GPS-off command has been sent. At 20000 ms exactly one is sent, none follows
    // later, and ConnectTick is -1 afterwards.
    AdvanceClock(19999);
    Poll();
    EXPECT_EQ(GpsOffCommands(), 0);
    AdvanceClock(1);
    Poll();
    EXPECT_EQ(GpsOffCommands(), 1);
    EXPECT_FALSE(unit.Status().value("gps").toBool());
    AdvanceClock(60000);
    Poll();
    EXPECT_EQ(GpsOffCommands(), 1);
    EXPECT_EQ(modLumivane.Unit.ConnectTick, -1);
}

TEST_F(Polling, AUnitUnpluggedBeforeTwentySecondsGetsNoGpsOffAndAFreshWaitWhenBack)
{
    Init();
    Plug();
    StartAndComplete();
    Poll(); // found at 0 s
    // The unit is unplugged at 10 s and back at 25 s. Nothing is sent at 44 s, and the command
    // comes at 45 s, 20 s after the return.
    AdvanceClock(10000);
    Unplug();
    Poll();
    AdvanceClock(15000);
    Plug();
    Poll(); // found again at 25 s
    EXPECT_EQ(GpsOffCommands(), 0);
    AdvanceClock(19000);
    Poll();
    EXPECT_EQ(GpsOffCommands(), 0) << "the wait starts again when the unit is back";
    AdvanceClock(1000);
    Poll();
    EXPECT_EQ(GpsOffCommands(), 1);
}

TEST_F(Polling, TheGpsOffWaitSurvivesTheTickCountWrapping)
{
    // The clock starts 5000 ms below 2^32, so the 20-second wait crosses the point where a 32-bit
    // tick count wraps to zero.
    SetClock((int64_t{1} << 32) - 5000);
    Init();
    Plug();
    StartAndComplete();
    Poll();
    AdvanceClock(19999);
    Poll();
    EXPECT_EQ(GpsOffCommands(), 0);
    AdvanceClock(1);
    Poll();
    EXPECT_EQ(GpsOffCommands(), 1);
}

TEST(BatteryBars, FollowTheVoltage)
{
    const struct {
        float volts;
        int32_t bars;
    } cases[] = {{1.9f, 0}, {1.94f, 0}, {1.95f, 1}, {2.0f, 1}, {2.5f, 6}, {3.0f, 10}, {3.4f, 10}, {0.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ui::BatteryBars(c.volts), c.bars) << c.volts;
}

TEST_F(Polling, ABatteryChangeRedrawsTheVoltageRowAndTheGauge)
{
    Init({"--battery", "3.5"});
    Plug();
    StartAndComplete();
    Poll();
    const QImage steady = Control<platform::PictureBox>("picLCD").Image();
    const int steadyGauge = GaugeRows();
    // A poll with an unchanged battery must leave the LCD image identical.
    Poll();
    EXPECT_EQ(Control<platform::PictureBox>("picLCD").Image(), steady);

    ASSERT_EQ(unit.Ctl({"battery", "2.5"}), 0);
    Poll();
    EXPECT_EQ(Row(4), "2.5 Volts");
    EXPECT_LT(GaugeRows(), steadyGauge);
    // Row 4's dots (pixel rows 71 to 85) show the new text.
    const QImage changed = Control<platform::PictureBox>("picLCD").Image();
    // Pixel rows 71 to 85 are 15 rows, matching the height passed to copy.
    EXPECT_NE(changed.copy(0, 71, changed.width(), 15), steady.copy(0, 71, steady.width(), 15));
}
