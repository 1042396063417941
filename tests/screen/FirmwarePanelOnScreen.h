#pragma once
// The main window as the screen suites put their boxes over it: a connected
// simulated unit, the program's message boxes registered, and the window
// opened onto the firmware panel as an update run opens it.

#include "WindowTestSupport.h"

#include "app/UserInterface.h"
#include "controls/UserInterfaceSetup.h"

class FirmwarePanelOnScreen : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        controls::RegisterUserInterface();
        ASSERT_EQ(unit.Ctl({"init"}), 0);
        ASSERT_EQ(unit.Ctl({"plug"}), 0);
        StartAndComplete();
        Poll();
        // The boxes come up over the window opened for an update, as in a run.
        access().OpenFirmwarePanel();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        SetCustomMessageFactory({});
    }
};
