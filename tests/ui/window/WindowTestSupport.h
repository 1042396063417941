#pragma once
// The main window under test: a program folder of its own (settings and help
// file), a simulated unit, a recording voice, a clock the test moves by hand,
// and the program's ending and plain message box recorded instead of acted
// on. Tests reach the window as a user or a caller does: its controls by
// their designed names, its timers by firing them, its keys by clicking them.

#include "NamedChild.h"
#include "RecordingVoice.h"
#include "SimUnit.h"

#include "ui/window/frmLumivane.h"

#include "app/UserInterface.h"
#include "resources/UnitLayout.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace ui {

// What a test cannot do from outside the window. It shortens the pauses the
// window makes for the user's eyes (the unload's passes, the self-update's
// install bar), and it opens the window onto the firmware panel as an update
// run does: a run never rests there without a box of its own over the
// window, and the screen tests lay their boxes over it instead. The
// benchmarks run the window's poll as the flasher runs it between pieces.
class frmLumivaneTestAccess {
public:
    explicit frmLumivaneTestAccess(frmLumivane& form) : form_(form) {}

    void SetUnloadPassPause(int ms) { form_.unloadPassPauseMs_ = ms; }
    void SetInstallPause(std::function<void(int)> pause) { form_.installPause_ = std::move(pause); }
    void OpenFirmwarePanel()
    {
        form_.ExpandWindow();
        form_.ShowFirmwareUpdatePanel();
    }
    void Poll() { form_.RefreshBatteryVoltage(); }

private:
    frmLumivane& form_;
};

} // namespace ui

struct PlainMessageShown {
    QString Text;
    PlainMessageIcon Icon;
    QString Title;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The settings file the window starts with; none by default.
    void WriteSettings(const QByteArray& text) const;
    QString SettingsPath() const;
    QByteArray SettingsText() const;

    // A window, loaded and shown with the welcome picture; its unload does
    // not pause, and its voice records into `voice`.
    void StartWindow();
    // StartWindow, then the start-up tick: polling begins, the panel reacts.
    void StartAndComplete();

    // A control of the window by its designed name ("picLCD"); an element of
    // a control array by the array's name, "_" and its index ("Progress_0").
    template <typename T>
    T& Control(const QString& name) const
    {
        return testsupport::Child<T>(*form, name);
    }
    // Fires the window's timer of that name, as its interval running out does.
    void Tick(const QString& timer);
    // One poll as the poll timer runs it.
    void Poll() { Tick(QStringLiteral("tmrBattery")); }
    // The middle of one of the unit's painted keys, in pixels of the picture.
    static QPoint CentreOf(resources::UnitButton key);
    // A left click in the middle of the key, as the user presses it.
    void PressKey(resources::UnitButton key);
    // Whether the keys react now, as the user finds out: the pointer turns
    // into the hand over a key. Leaves the pointer off the keys.
    bool KeysReact();
    // Moves the clock the window reads its ticks from.
    void AdvanceClock(int64_t ms) { now_ += ms; }
    void SetClock(int64_t ms) { now_ = ms; }

    // LCD row 1 to 4 as its dots show it, read back through the LCD font,
    // trailing blanks cut.
    QString Row(int row);
    // A pixel of the LCD's drawing surface (platform colour).
    int32_t LcdPixel(int x, int y);
    // Whether raw dot (x, y) is lit (the LCD's foreground colour).
    bool DotLit(int x, int y);
    // Driver calls that reached the unit since the log was last cleared.
    int CallsTo(const QString& call) const;

    ui::frmLumivaneTestAccess access() { return ui::frmLumivaneTestAccess(*form); }

    SimUnit unit;
    QTemporaryDir programDir;
    // The program folder: programDir, or a folder a test makes inside it
    // before the window starts.
    QString programFolder = programDir.path();
    std::shared_ptr<VoiceRecord> voice = std::make_shared<VoiceRecord>();
    bool voiceFails = false;
    // When set, the window's voice instead of the recording one.
    ui::VoiceFactory otherVoice;
    std::unique_ptr<ui::frmLumivane> form;
    QList<int> endings;
    QList<PlainMessageShown> plainMessages;

private:
    int64_t now_ = 1'000'000;
};
