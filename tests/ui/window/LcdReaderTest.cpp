// Risk: a screen reader reads the LCD wrong (a slider as symbols, stale rows, no battery level), or hears of it on
// every poll, or never when it changes.
#include "AccessibleEvents.h"
#include "WindowTestSupport.h"

#include "platform/forms/PictureBox.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QTest>

namespace {

class LcdReader : public WindowTest {
protected:
    void Init(const QStringList& options) { unit.InitPlugged(options); }
    QWidget& Lcd() const { return Control<platform::PictureBox>("picLCD"); }
    std::string Read() const
    {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&Lcd());
        EXPECT_EQ(read->role(), QAccessible::StaticText);
        const QString name = read->text(QAccessible::Name);
        EXPECT_EQ(read->textInterface()->text(0, read->textInterface()->characterCount()), name);
        return name.toStdString();
    }
    // The texts told to the reader since the last call.
    QStringList Told()
    {
        QCoreApplication::processEvents();
        QStringList told;
        for (const auto& event : events.Of(&Lcd(), QAccessible::TextUpdated))
            told << event.Carried.toString();
        events.Clear();
        return told;
    }

    testsupport::AccessibleEvents events;
};

} // namespace

TEST_F(LcdReader, ReadsTheRowsAsShownWithTheBatteryLevel)
{
    Init({"--serial", "4711", "--firmware", "1.2.7", "--battery", "2.5"});
    WriteSettings("[LUMIVANE]\r\nLcdLevel=5\r\nSoundLevel=5\r\n");
    StartWindow();
    EXPECT_EQ(Read(), "") << "the welcome picture has no rows";
    Tick("tmrMisc");
    Poll();
    EXPECT_EQ(Read(), "Lumivane v1.2.7\nConnected\nSerial #4711-EN\n2.5 Volts\nBattery 6 of 10");

    PressKey(resources::UnitButton::VolumeUp);
    EXPECT_EQ(Read(), "Lumivane v1.2.7\nConnected\nSerial #4711-EN\nVolume 6 of 9\nBattery 6 of 10");
    PressKey(resources::UnitButton::ContrastDown);
    EXPECT_EQ(Read(), "Lumivane v1.2.7\nConnected\nSerial #4711-EN\nContrast 4 of 9\nBattery 6 of 10");
}

TEST_F(LcdReader, ReadsRussianRowsInCyrillic)
{
    Init({"--serial", "4711", "--language", "RU", "--battery", "3.7"});
    WriteSettings("[LUMIVANE]\r\nLANGUAGE=RU\r\n");
    StartAndComplete();
    Poll();
    EXPECT_EQ(Read(), "Lumivane v1.0.0\nСоединено\nСерия #4711-RU\n3.7 Вольт\nBattery 10 of 10");
}

TEST_F(LcdReader, TellsEachChangeOnceAndNothingOnPollsThatChangeNothing)
{
    Init({"--battery", "3.7"});
    StartAndComplete();
    Poll();
    Read(); // as a reader does when it first meets the LCD
    Told();
    for (int poll = 0; poll < 3; ++poll)
        Poll();
    EXPECT_EQ(Told(), QStringList());

    // A new screen, drawn row by row, is told once, whole.
    ASSERT_EQ(unit.Ctl({"unplug"}), 0);
    Poll();
    EXPECT_EQ(Told(), QStringList{"Lumivane\nNot Connected\nEXE v1.0.0\nDLL v1.4.2\nBattery 0 of 10"});
    ASSERT_EQ(unit.Ctl({"plug"}), 0);
    ASSERT_EQ(unit.Ctl({"battery", "2.0"}), 0);
    Poll();
    ASSERT_EQ(Told().size(), 1);
    Poll();
    EXPECT_EQ(Told(), QStringList());
}
