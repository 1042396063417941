// Risk: a screen reader finds the main window's keys unnamed, misplaced or unpressable, reads an LCD that is stale
// or hears of it on every poll, or a box or a bar reads as an unnamed filler.
#include "ProgramForAReader.h"

#include "ScreenCapture.h"
#include "UnitKeysAsRead.h"
#include "WaitFor.h"
#include "XServer.h"

#include "resources/UnitLayout.h"

#include <QJsonArray>
#include <QRect>

namespace {

QRect Extents(const QJsonObject& object)
{
    const QJsonArray e = object.value("extents").toArray();
    return QRect(e.at(0).toInt(), e.at(1).toInt(), e.at(2).toInt(), e.at(3).toInt());
}

QString TextOf(const QJsonObject& object)
{
    return object.value("text").toString();
}

// The LCD, once its text holds `shown`.
std::optional<QJsonObject> LcdShowing(const QJsonObject& tree, const QString& shown)
{
    for (const QJsonObject& label : testsupport::FindAccessible(tree, "label")) {
        if (TextOf(label).contains(shown))
            return label;
    }
    return std::nullopt;
}

class ScreenReader : public ProgramForAReader {
protected:
    // Reads until the LCD shows `shown`.
    QJsonObject WaitForLcd(const QString& shown) const
    {
        const QJsonObject tree = ReadUntil([&](const QJsonObject& t) { return LcdShowing(t, shown).has_value(); },
                                           qPrintable("the LCD showing " + shown));
        return LcdShowing(tree, shown).value_or(QJsonObject());
    }
    // The texts the reader was told the LCD changed to, once there are at
    // least `count`: a slider shows for a second only, which a reading of
    // the whole tree on a loaded machine can miss.
    static QStringList ToldTexts(testsupport::AccessibilityBus::Watch& watch, int count)
    {
        QStringList inserted;
        EXPECT_TRUE(testsupport::WaitFor(
            [&] {
                inserted.clear();
                for (const QJsonObject& event : watch.Events()) {
                    if (event.value("type").toString() == "object:text-changed:insert")
                        inserted << event.value("detail").toString();
                }
                return inserted.size() >= count;
            },
            kLimitMs, 50))
            << "told " << inserted.join(" | ").toStdString();
        return inserted;
    }
    QRect MainWindowOnScreen() const
    {
        for (const testsupport::ClientWindow& window : testsupport::WindowsOn(display)) {
            if (window.Title == "Lumivane")
                return window.Geometry;
        }
        return {};
    }
};

} // namespace

TEST_F(ScreenReader, TheMainWindowIsAFrameWhoseSevenKeysArePushButtonsAtTheirPlaces)
{
    StartProgram();
    const QJsonObject lcd = WaitForLcd("Connected");
    EXPECT_EQ(TextOf(lcd), "Lumivane v1.2.7\nConnected\nSerial #12345-EN\n3.7 Volts\nBattery 10 of 10");
    EXPECT_EQ(lcd.value("name").toString(), TextOf(lcd));

    const QJsonObject tree = Read();
    ASSERT_EQ(testsupport::FindAccessible(tree, "frame", QString("Lumivane")).size(), 1);
    const QPoint origin = MainWindowOnScreen().topLeft();
    for (const testsupport::KeyAsRead& k : testsupport::kKeysInTabOrder) {
        const std::optional<QJsonObject> key = Showing(tree, "push button", k.Name);
        ASSERT_TRUE(key) << k.Name;
        const resources::ButtonRect& r = resources::RectOf(k.Key);
        EXPECT_EQ(Extents(*key), QRect(origin + QPoint(r.left, r.top), origin + QPoint(r.right, r.bottom))) << k.Name;
        EXPECT_TRUE(key->value("actions").toArray().contains("Press")) << k.Name;
        EXPECT_TRUE(testsupport::HasState(*key, "focusable")) << k.Name;
    }
}

TEST_F(ScreenReader, APressActsAsAClickAndTheLcdIsToldOfEachChangeButNotOfPollsThatChangeNothing)
{
    StartProgram();
    WaitForLcd("Connected");
    // Polls run once a second; three of them change nothing.
    const std::unique_ptr<testsupport::AccessibilityBus::Watch> quiet = bus.StartWatching(kApplication, 3);
    ASSERT_TRUE(quiet->Started());
    ASSERT_TRUE(quiet->process.waitForFinished(kLimitMs));
    EXPECT_EQ(quiet->Events().size(), 0) << "told of polls that changed nothing";

    const std::unique_ptr<testsupport::AccessibilityBus::Watch> watch = bus.StartWatching(kApplication, 60);
    ASSERT_TRUE(watch->Started());
    ASSERT_TRUE(bus.Press(kApplication, "push button", "Volume up"));
    // The slider goes after a second: row 4 back, and the reader told of both.
    EXPECT_EQ(ToldTexts(*watch, 2),
              (QStringList{"Lumivane v1.2.7\nConnected\nSerial #12345-EN\nVolume 1 of 9\nBattery 10 of 10",
                           "Lumivane v1.2.7\nConnected\nSerial #12345-EN\n3.7 Volts\nBattery 10 of 10"}));
}

TEST_F(ScreenReader, TabReachesEveryKeyWithAVisibleMarkAndSpacePressesIt)
{
    StartProgram();
    WaitForLcd("Connected");
    Activate("Lumivane");
    const QRect window = MainWindowOnScreen();
    const QImage before = testsupport::CaptureScreen().copy(window);
    const auto& order = testsupport::kKeysInTabOrder;
    for (size_t step = 1; step <= order.size(); ++step) {
        Type({"Tab"});
        const QString name = QString::fromLatin1(order[step % order.size()].Name);
        const QJsonObject tree = ReadUntil(
            [&](const QJsonObject& t) {
                const std::optional<QJsonObject> focused = testsupport::FocusedAccessible(t);
                return focused && focused->value("name").toString() == name;
            },
            qPrintable("the focus on " + name));
        const QRect key = Extents(*testsupport::FocusedAccessible(tree)).translated(-window.topLeft());
        // The mark reaches the screen on the focused key.
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return testsupport::CaptureScreen().copy(window).copy(key) != before.copy(key); }, kLimitMs, 50))
            << "no mark on " << name.toStdString();
    }
    TabTo("Volume up");
    const std::unique_ptr<testsupport::AccessibilityBus::Watch> watch = bus.StartWatching(kApplication, 60);
    ASSERT_TRUE(watch->Started());
    Type({"space"});
    EXPECT_TRUE(ToldTexts(*watch, 1).value(0).contains("Volume 1 of 9"));
}
