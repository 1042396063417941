// Risk: the program dies by a signal (a crash a desktop reports at the next login) when its display or the
// accessibility bus goes away while the keyboard has moved the focus in a box.
#include "ProgramForAReader.h"

#include "ScreenCapture.h"
#include "WaitFor.h"
#include "XServer.h"

#include <memory>
#include <optional>

namespace {

class DisplayLoss : public ProgramForAReader, public ::testing::WithParamInterface<bool> {
protected:
    std::optional<QRect> WindowTitled(const QString& title) const
    {
        for (const testsupport::ClientWindow& window : server->Windows()) {
            if (window.Title == title)
                return window.Geometry;
        }
        return std::nullopt;
    }
    QRect WaitForWindow(const QString& title) const
    {
        EXPECT_TRUE(testsupport::WaitFor([&] { return WindowTitled(title).has_value(); }, kLimitMs, 50))
            << title.toStdString();
        return WindowTitled(title).value_or(QRect());
    }
    QImage Shown(const QRect& area) const
    {
        return testsupport::CaptureScreen(server->DisplayName().constData()).copy(area);
    }

    // A display of its own, which the test can take away from the program.
    std::unique_ptr<testsupport::XServer> server = std::make_unique<testsupport::XServer>(QSize(1024, 768));
};

} // namespace

TEST_P(DisplayLoss, TheXServerGoingAwayWithTheFocusMovedInABoxEndsTheProgramWithoutASignal)
{
    ASSERT_TRUE(server->IsRunning());
    ASSERT_TRUE(server->StartWindowManager("openbox", QProcessEnvironment::systemEnvironment()));
    StartProgram(server->DisplayName(), /*screenReader=*/GetParam());
    WaitUntilTheUnitIsFound();
    // The window's activation puts the focus on the update key.
    Activate("Lumivane");
    Type({"space"});
    const QRect box = WaitForWindow("Lumivane Update");
    Activate("Lumivane Update");
    const QImage before = Shown(box);
    Type({"Tab"});
    ASSERT_TRUE(testsupport::WaitFor([&] { return Shown(box) != before; }, kLimitMs, 50))
        << "the focus never moved in the box";

    server->Kill();
    ASSERT_TRUE(program.waitForFinished(kLimitMs)) << "the program did not end without its display";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by a signal";
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAScreenReader, DisplayLoss, ::testing::Bool());

TEST_F(ProgramForAReader, TheAccessibilityBusGoingAwayLeavesTheProgramRunningAndAbleToEnd)
{
    StartProgram();
    Activate("Lumivane");
    WaitForShowing("push button", "Check for updates");
    TabTo("Volume up");
    bus.Stop();
    Type({"space"});
    // Checks that something does not happen: the program goes on.
    EXPECT_FALSE(program.waitForFinished(2000)) << "the program ended with the bus";
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(kLimitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}
