// Risk: a tiling window manager tiles the unit's window to the screen instead of floating it at its own size and saved
// place, or each start puts the window further off that place by what a manager adds around it.
#include "ScreenCapture.h"
#include "UpdateRunTest.h"
#include "WaitFor.h"
#include "XServer.h"

#include "app/ProgramState.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/WindowPlacement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

#include <ostream>

using testsupport::ScreenRectOf;

namespace {

// The settings' place for the window (twips, 15 to the pixel) and the
// collapsed window's size.
constexpr QPoint kSavedPlace(300, 200);
constexpr QSize kCollapsedSize(537, 197);
// How long a window that got where it belongs is watched staying there.
constexpr int kStayMs = 300;

class WindowPlacementOnScreen : public UpdateRunTest {
protected:
    // Settings for update runs from the loopback site, the window at kSavedPlace.
    void WriteSettingsAtSavedPlace() const
    {
        WriteSettingsFor({}, false, {}, {},
                         "Top=" + QByteArray::number(kSavedPlace.y() * 15)
                             + "\r\nLeft=" + QByteArray::number(kSavedPlace.x() * 15) + "\r\n");
    }

    // Waits, running the event loop, until the window has shown and the X
    // server has it at `expected`, and then watches it stay there a while: a
    // manager may place a window only after it first shows.
    ::testing::AssertionResult LiesAt(const QRect& expected) const
    {
        QRect shown;
        const auto there = [&] {
            QCoreApplication::processEvents();
            shown = ScreenRectOf(*form);
            return form->windowHandle()->isExposed() && shown == expected;
        };
        if (testsupport::WaitFor(there)) {
            QElapsedTimer watched;
            watched.start();
            while (watched.elapsed() < kStayMs && there())
                QThread::msleep(10);
            if (shown == expected)
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the window lies at " << shown.x() << "," << shown.y() << " "
                                             << shown.width() << "x" << shown.height();
    }

    QRect Collapsed() const { return QRect(kSavedPlace, kCollapsedSize); }
    // The whole picture: the unit and the progress panel below it.
    QRect Expanded() const { return QRect(kSavedPlace, Control<platform::PictureBox>("picLumivane").size()); }
};

TEST_F(WindowPlacementOnScreen, TheWindowFloatsAtItsSavedPlaceAndGrowsOnlyForAnUpdateRun)
{
    WritePackage(SitePath("fw/LV130_EN.fyx"), 1, 3, 0);
    WriteSiteFile("fw/list_EN.txt", ListEntry("LV130_EN.fyx", "1.3.0"));
    WriteSettingsAtSavedPlace();
    StartWithUnit();
    EXPECT_TRUE(LiesAt(Collapsed()));
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "the window manager is told the size is fixed";

    // The download question comes up over the window opened for the run.
    messages.InspectEachWindow([&](QWidget&) { EXPECT_TRUE(LiesAt(Expanded())); });
    messages.ClickButton("No");
    RunUpdate();
    EXPECT_EQ(messages.Shown().size(), 1);
    EXPECT_TRUE(LiesAt(Collapsed()));
}

TEST_F(WindowPlacementOnScreen, AfterASelfUpdateTheProgramStartsWhereItEnded)
{
    WriteSiteFile("prog/a.txt", "new a");
    WriteSiteFile("prog/list.txt", "$a.txt,2024-03-11,5\r\n");
    WriteSettingsAtSavedPlace();
    // An interpreter that runs nothing: the program only has to end.
    qputenv("COMSPEC", "/bin/true");
    StartAndComplete();
    access().SetInstallPause([](int) {});
    ASSERT_TRUE(LiesAt(Collapsed()));

    messages.ClickButton("Yes").ClickButton("Ok");
    RunUpdate();
    qunsetenv("COMSPEC");
    ASSERT_EQ(endings, QList<int>{0}) << "the program ends for the update script";

    form.reset();
    ResetProgramState();
    StartWindow();
    EXPECT_TRUE(LiesAt(Collapsed()));
}

TEST_F(WindowPlacementOnScreen, AWindowTheUserMovedStartsWhereTheSessionLeftIt)
{
    if (qEnvironmentVariable("LUMIVANE_SCREEN_WM") == QStringLiteral("weston"))
        GTEST_SKIP() << "weston moves a shown X window only when the user drags it";
    WriteSettingsAtSavedPlace();
    StartAndComplete();
    ASSERT_TRUE(LiesAt(Collapsed()));
    // Well after it showed, the user moves it through the window manager.
    AdvanceClock(platform::WindowPlacement::kSettleMs + 1);
    const QRect moved(kSavedPlace + QPoint(120, 90), kCollapsedSize);
    // A manager still taking the window over may place it by its own rules
    // instead, so the move is repeated until it holds.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            testsupport::MoveWindowTo(qgetenv("DISPLAY"), form->winId(), moved.topLeft());
            QCoreApplication::processEvents();
            return ScreenRectOf(*form) == moved && form->geometry() == moved;
        },
        10000, 200))
        << "the window lies at " << ScreenRectOf(*form).x() << "," << ScreenRectOf(*form).y();

    form->EndSession();
    ASSERT_EQ(endings, QList<int>{0});
    form.reset();
    ResetProgramState();
    StartWindow();
    EXPECT_TRUE(LiesAt(moved));
}

} // namespace
