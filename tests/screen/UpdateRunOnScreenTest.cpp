// Risk: at some step of an online update the screen shows an unreadable box
// (black or blank) where the question, the confirmation or the result is.
#include "ScreenCapture.h"
#include "UpdateRunTest.h"

#include "app/ProgramState.h"

#include <QWidget>

using testsupport::ShownOnScreen;

using UpdateRunOnScreen = UpdateRunTest;

TEST_F(UpdateRunOnScreen, EveryBoxOfAnOnlineUpdateIsOnTheScreen)
{
    WritePackage(SitePath("fw/LV130_EN.fyx"), 1, 3, 0);
    WriteSiteFile("fw/list_EN.txt", ListEntry("LV130_EN.fyx", "1.3.0", "2024-03-09", {"Faster satellite fix"}));
    WriteSettingsFor();
    StartWithUnit();
    ASSERT_TRUE(ShownOnScreen(*form));

    QStringList looked;
    const auto onScreen = [&](QWidget& box) {
        looked.append(box.windowTitle());
        EXPECT_TRUE(ShownOnScreen(box));
        // The window behind, opened for the run, is on the screen too.
        EXPECT_TRUE(form->isVisible());
    };
    messages.InspectEachWindow(onScreen);
    confirmations.InspectEachWindow(onScreen);
    messages.ClickButton("Yes").ClickButton("Ok");
    confirmations.ClickButton("Ok");
    RunUpdate();

    EXPECT_EQ(looked, QStringList({"Lumivane Update", "Lumivane Update", "Lumivane Update"}))
        << "the download question, the confirmation and the result";
    EXPECT_EQ(UnitFirmware(), "1.3.0");
    EXPECT_TRUE(ShownOnScreen(*form));
}
