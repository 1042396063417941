#pragma once
// The main window under test: a program folder of its own (settings and help
// file), a simulated unit, a recording voice, a clock the test moves by hand,
// and the program's ending and plain message box recorded instead of acted
// on. The test access reaches the form's private members, so a test can run
// its timer handlers directly instead of waiting for them.

#include "NamedChild.h"
#include "RecordingVoice.h"
#include "SimUnit.h"

#include "ui/window/frmLumivane.h"

#include "app/UserInterface.h"
#include "lcd/LCDclass.h"
#include "resources/UnitLayout.h"
#include "ui/updates/UpdateLists.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace ui {

class frmLumivaneTestAccess {
public:
    explicit frmLumivaneTestAccess(frmLumivane& form) : form_(form) {}

    void tmrMisc_Timer() { form_.tmrMisc_Timer(); }
    void tmrBattery_Timer() { form_.tmrBattery_Timer(); }
    void PowerOff() { form_.PowerOff(); }
    void CheckUpdatesButton() { form_.CheckUpdatesButton(); }
    void WaitSpeechDone() { form_.WaitSpeechDone(); }
    int32_t HitTest(float x, float y) const { return form_.HitTest(x, y); }
    void ButtonDown(int16_t index) { form_.ButtonDown(index); }
    void ButtonUp(int16_t index) { form_.ButtonUp(index); }

    platform::PictureBox& picLumivane() { return *form_.picLumivane; }
    platform::PictureBox& picLCD() { return *form_.picLCD; }
    platform::Timer& tmrBattery() { return *form_.tmrBattery; }
    platform::Timer& tmrMisc() { return *form_.tmrMisc; }
    LCDclass* LCD() { return form_.LCD.get(); }
    platform::Voice* Speech() { return form_.Speech.get(); }
    int32_t MiscTimerMode() const { return static_cast<int32_t>(form_.MiscTimerMode); }
    int32_t FullHeight() const { return form_.FullHeight; }
    int32_t CollapsedHeight() const { return form_.CollapsedHeight; }
    void SetUnloadPassPause(int ms) { form_.unloadPassPauseMs_ = ms; }

    // Progress panel, update lists and the program's own update.
    controls::UnicodeLabel& lblCaption() { return *form_.lblCaption; }
    controls::UnicodeLabel& lblProgress(int i) { return *form_.lblProgress[i]; }
    controls::QXProgress& Progress(int i) { return *form_.Progress[i]; }
    HTTPClass* HTTP() { return form_.HTTP.get(); }
    void ExpandWindow() { form_.ExpandWindow(); }
    void HideProgressPanel() { form_.HideProgressPanel(); }
    void ShowProgramUpdatePanel() { form_.ShowProgramUpdatePanel(); }
    void ShowFirmwareUpdatePanel() { form_.ShowFirmwareUpdatePanel(); }
    void HTTP_Progress(int32_t bytes) { form_.HTTP_Progress(bytes); }
    // Each list fetched as the update run fetches it.
    HttpStatus FetchProgramList()
    {
        return form_.FetchList(modLumivane.ProgramList, updates::ProgramListLocation(), updates::ParseProgramList);
    }
    HttpStatus FetchFirmwareList()
    {
        return form_.FetchList(modLumivane.FirmwareList, updates::FirmwareListLocation(), updates::ParseFirmwareList);
    }
    bool IsNewProgramAvailable() { return form_.IsNewProgramAvailable(); }
    bool AskProgramUpdate() { return form_.AskProgramUpdate(); }
    bool DownloadAndInstallProgram() { return form_.DownloadAndInstallProgram(); }
    void SetInstallPause(std::function<void(int)> pause) { form_.installPause_ = std::move(pause); }
    bool DownloadFirmware(int32_t index) { return form_.DownloadFirmware(index); }
    void OpenFirmwarePanel()
    {
        form_.ExpandWindow();
        form_.ShowFirmwareUpdatePanel();
    }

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
