// Risk: on a slow link the window stops painting while a piece of a download
// is still on its way, or takes user input there.
#include "ScreenCapture.h"
#include "ScreenCover.h"
#include "UpdateRunTest.h"
#include "WaitFor.h"

#include "platform/forms/PictureBox.h"

#include <QFile>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <thread>

using testsupport::CaptureScreen;
using testsupport::ScreenCover;
using testsupport::WaitFor;

namespace {

constexpr qint64 kPiece = 262144;
const QRgb kCoverColour = qRgb(255, 0, 0);

// Counts the key presses that reach the window, and those among them that
// came while the download's reply was held back.
class KeyCounter : public QObject {
public:
    std::atomic<bool> held{true};
    std::atomic<int> whileHeld{0};
    std::atomic<int> total{0};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key a widget leaves goes on to its parent as the same event.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() && event != counted_) {
            counted_ = event;
            ++total;
            if (held)
                ++whileHeld;
        }
        return false;
    }

private:
    const QEvent* counted_ = nullptr;
};

// Real input through the X server (XTest), as a user's.
bool Xdotool(const QString& arguments)
{
    return std::system(qPrintable(QStringLiteral("xdotool ") + arguments)) == 0;
}

class SlowLinkOnScreen : public UpdateRunTest {
protected:
    void SetUp() override
    {
        UpdateRunTest::SetUp();
        // A newer package of two pieces whose first 64 KiB, the server's chunk
        // and less than a piece, the server sends; the rest waits until the
        // site holds "go". The server reads the query written into the listed
        // name.
        WriteSiteFile("fw/LV130_EN.fyx", QByteArray(kPiece + 100000, 'p'));
        WriteSiteFile("fw/list_EN.txt",
                      "@LV130_EN.fyx?gate=go&.fyx, 1.3.0, 2024-03-09, " + QByteArray::number(kPiece + 100000) + "\r\n");
        WriteSettingsFor();
        StartWithUnit();
        ASSERT_TRUE(testsupport::ShownOnScreen(*form));
    }

    // From the user's thread.
    void OpenGate() const { QFile(SitePath("go")).open(QIODevice::WriteOnly); }
};

} // namespace

TEST_F(SlowLinkOnScreen, TheWindowRepaintsButTakesNoInputWhileAPieceIsStillArriving)
{
    const QString downloadPath = programDir.filePath("$LV130_EN.fyx?gate=go&.fyx");
    const auto& lcd = Control<platform::PictureBox>("picLCD");
    const QRect area(testsupport::ScreenRectOf(*form).topLeft() + lcd.mapTo(form.get(), QPoint()), lcd.size());
    const auto shown = [&] { return CaptureScreen().copy(area); };
    KeyCounter keys;
    qApp->installEventFilter(&keys);

    // What the LCD draws, read on the GUI thread, which posted events reach
    // in its paint-only passes too.
    QImage drawn;
    std::atomic<bool> lcdRead{false};
    const auto drawnShown = [&] { return bool(testsupport::SameImage(shown(), drawn)); };
    bool onScreen = false;
    bool covered = false;
    bool repainted = false;
    bool keyPressed = false;
    std::thread user([&] {
        // The download's file is made just before its request goes out; from
        // then on, with less than a piece sent, the program waits for the
        // held reply without a yield.
        if (WaitFor([&] { return QFile::exists(downloadPath); })) {
            QMetaObject::invokeMethod(
                form.get(),
                [&] {
                    drawn = lcd.Image().copy();
                    lcdRead = true;
                },
                Qt::QueuedConnection);
            // The answered box may still lie over the LCD for a moment.
            onScreen = WaitFor([&] { return lcdRead.load(); }) && WaitFor(drawnShown);
            {
                // A window laid over the program and taken away again.
                ScreenCover cover(area, kCoverColour);
                covered =
                    WaitFor([&] { return shown().pixel(area.width() / 2, area.height() / 2) == kCoverColour; }, 3000);
            }
            repainted = WaitFor(drawnShown, 5000);
            keyPressed =
                Xdotool(QStringLiteral("mousemove %1 %2 key F12").arg(area.center().x()).arg(area.center().y()));
            QThread::msleep(300);
        }
        keys.held = false;
        OpenGate();
    });
    messages.ClickButton("Yes").ClickButton("Ok");
    RunUpdate();
    user.join();

    EXPECT_TRUE(onScreen) << "the LCD as drawn, before the window laid over it";
    EXPECT_TRUE(covered);
    EXPECT_TRUE(repainted) << "the window kept the picture of the window laid over it";
    ASSERT_TRUE(keyPressed);
    EXPECT_EQ(keys.whileHeld, 0);
    // The held key is taken once the X server has anything more to say.
    Xdotool(QStringLiteral("mousemove_relative 1 1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return keys.total == 1; }, 3000));
    qApp->removeEventFilter(&keys);
    // What arrived is no package: nothing is kept.
    EXPECT_EQ(Prompts(messages.Shown()).value(1), "Error Downloading Firmware!");
    EXPECT_FALSE(QFile::exists(downloadPath));
}
