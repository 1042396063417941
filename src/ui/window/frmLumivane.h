#pragma once
// The main window: the unit itself on the desktop. A borderless window cut to
// the outline of the unit's picture, with the LCD drawn dot by dot inside it
// and seven painted buttons. It brings the program up, polls the unit once a
// second and shuts the program down.
//
// The class is one form whose members are grouped by concern; each group's
// bodies live in their own source file, named in the group's heading.

#include "ui/window/ProgramLocation.h"

#include "platform/core/MessageLoop.h"
#include "platform/forms/Form.h"
#include "platform/forms/MouseInput.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Timer.h"
#include "platform/speech/Voice.h"
#include "resources/UnitLayout.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class HTTPClass;
class LCDclass;
struct FirmwareListEntry;
struct ListSite;

namespace controls {
class QXProgress;
class UnicodeLabel;
} // namespace controls

namespace ui {

// Makes the speech voice; may return nullptr (the program is then silent).
using VoiceFactory = std::function<std::unique_ptr<platform::Voice>()>;

// The espeak-ng voice on the sound system.
VoiceFactory SystemVoice();

class frmLumivane : public platform::Form {
    Q_OBJECT
    friend class frmLumivaneTestAccess;

public:
    frmLumivane(ProgramLocation location, VoiceFactory makeVoice, QWidget* parent = nullptr);
    ~frmLumivane() override;

    // The desktop session ends (log-out, a terminal's Ctrl+C): the settings
    // are kept, the window's place with them, and the window unloads.
    void EndSession();

protected:
    // ---- Start-up, window shape and shut-down (frmLumivane.cpp) ----------
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void ShapeWindow();
    void ExpandWindow();
    void CollapseWindow();
    void CreateLCD();
    // picDepressed, its picture read at the first use.
    const platform::PictureBox& DepressedPicture();
    void tmrMisc_Timer();
    void StopTimers();
    // Releases the window's objects and ends the program: the end of both
    // the unload and the self-update.
    void ReleaseAndEnd();
    QString SettingsPath() const;
    // Keeps the window's position in the settings when it is in its normal
    // state (neither minimised nor maximised), where alone it is known, then
    // saves them; otherwise the position kept last is saved.
    void SaveSettingsFile();

    // ---- Polling, connection screens, battery gauge (frmLumivane_Polling.cpp)
    // The poll: asks the unit whether it is there and redraws the LCD. Also run
    // by the flasher and by the OK/Cancel dialog's timer.
    void RefreshBatteryVoltage();
    void tmrBattery_Timer();
    void ShowConnected();
    void ShowNotConnected();
    void ShowWelcome();
    void StartPolling();
    // Polls again every kPollIntervalMs.
    void ResumePolling();
    void DrawBatteryFrame();
    void DrawBatteryLevel();
    void RedrawBatteryLevelIfChanged();
    QString VoltageText() const;
    // The LCD as read to someone who cannot see it: its rows as shown, then
    // the battery gauge's level; nothing while it shows the welcome picture.
    QString LcdReading() const;

    // ---- Front panel: mouse, buttons and their actions (frmLumivane_FrontPanel.cpp)
    void picLumivane_MouseDown(const platform::MouseArgs& args);
    void picLumivane_MouseMove(const platform::MouseArgs& args);
    void picLumivane_MouseUp(const platform::MouseArgs& args);
    void picLumivane_DblClick();
    // The keys for the keyboard and a screen reader, over the picture's keys
    // (FrontPanelKey); they press as a click on the picture does.
    void CreateKeys();
    void cmdKey_Down(resources::UnitButton button);
    void cmdKey_Up(resources::UnitButton button);
    // The first button containing the point; none off the buttons.
    std::optional<resources::UnitButton> HitTest(float x, float y) const;
    void ShowButtonDown(resources::UnitButton button);
    void ShowButtonUp(resources::UnitButton button);
    void ButtonDown(resources::UnitButton button);
    void ButtonUp(resources::UnitButton button);
    void VolumeDown();
    void VolumeUp();
    void ContrastDown();
    void ContrastUp();
    void PowerOff();
    void ShowHelp();
    void CheckUpdatesButton();

    // ---- Contrast and volume on the LCD (frmLumivane_Levels.cpp) ----------
    void ApplyContrast();
    void ShowVolume();
    // Shows `slider` on row 4 for one second, then the row as it was.
    void ShowLevelSlider(const QString& slider);
    // Speaks a changed level: the bare number while the voice is still
    // speaking, otherwise `word` followed by it.
    void SayLevel(const QString& word, int32_t level);

    // ---- Speech (frmLumivane_Speech.cpp) -----------------------------------
    void InitSpeech();
    void ApplyVolume();
    void Say(const QString& text);
    // Says `phrase`, leaves the voice a moment to start and waits until it is done.
    void SayAndWait(const QString& phrase);
    void WaitSpeechDone();

    // ---- Progress panel and update lists (frmLumivane_Progress.cpp) --------
    // Builds the panel's controls as designed (constructor).
    void CreateProgressPanel();
    // A new HTTP client as `HTTP`, its Progress event going to HTTP_Progress.
    void CreateHTTP();
    void LayoutProgressPanel();
    void HideProgressPanel();
    // Shows the caption and the download and install rows, bars empty.
    void ShowUpdatePanel(const QString& downloadText, const QString& installText);
    void ShowProgramUpdatePanel();
    void ShowFirmwareUpdatePanel();
    // The handler of the HTTP client's Progress event.
    void HTTP_Progress(int32_t Bytes);
    // Runs `request` on a new HTTP client held as `HTTP` (CreateHTTP), which
    // goes once the request is done; returns what `request` returns. Every
    // list fetch and download of the window runs so.
    template <typename Request>
    auto WithHTTP(Request request)
    {
        CreateHTTP();
        auto result = request(*HTTP);
        HTTP.reset();
        return result;
    }

    // ---- Update workflow (frmLumivane_Updates.cpp) -------------------------
    void CheckForUpdates();
    // Empties the progress panel and opens the window under the checking caption.
    void OpenUpdatePanel();
    // What the Internet check found: whether the program list came, and
    // otherwise the note that explains the offline run ("" without any link).
    struct InternetCheck {
        bool Available = false;
        QString OfflineNote;
    };
    // Looks for the Internet and fetches the program list.
    InternetCheck CheckInternetAndProgramList();
    // Asks for the program's own update and installs it; the program ends when
    // it was installed.
    void OfferAndInstallProgramUpdate();
    // Brings the unit's firmware up to date: a local package in admin mode,
    // otherwise the newest listed package online or the last downloaded one.
    void UpdateFirmware(const InternetCheck& internet);
    // The newest listed package, downloaded when missing: the file to flash,
    // or nothing when the run ended.
    std::optional<QString> NewestListedPackage();
    // The package recorded in the settings when it is newer than the unit:
    // the file to flash, or nothing when the run ended.
    std::optional<QString> LastDownloadedPackage(const QString& offlineNote);
    // Admin mode: flashes a package file the user picks, with or without the database.
    void FlashLocalPackage();
    // Confirms with the user, then flashes `fileName` from the program folder.
    void ConfirmAndFlash(const QString& fileName);
    // Ends the run after a failure: speaks, shows the message and collapses.
    void EndUpdateRunWithFailure(const QString& phrase, const QString& prompt);
    // True when the run ended because the battery is too low to flash.
    bool EndUpdateRunIfBatteryTooLow();
    void ReportFlashSucceeded();
    // A failed flash of a downloaded package is shown in the plain box, one of
    // a local package in the program's message box.
    void ReportFlashFailed(bool plainBox);
    // The entry of the firmware list to offer; nullptr for none.
    const FirmwareListEntry* FindNewestFirmware(const QList<FirmwareListEntry>& entries);
    bool AskFirmwareDownload(const FirmwareListEntry& entry);
    // Asks with the buttons Yes and No in the program's language; true for Yes.
    bool AskYesNo(const QString& prompt);

    // ---- Program self-update (frmLumivane_ProgramUpdate.cpp) --------------
    bool IsNewProgramAvailable();
    bool AskProgramUpdate();
    bool DownloadAndInstallProgram();

    // ---- Firmware download and flashing (frmLumivane_Firmware.cpp) --------
    // Downloads the entry's package, from the site of the list that names it,
    // as `fileName` into the program folder.
    bool DownloadFirmware(const ListSite& site, const FirmwareListEntry& entry, const QString& fileName);
    // Flashes the package, its database members left out when `skipDatabase`.
    bool BurnNewFirmware(const QString& Filename, bool skipDatabase);

    // ---- Controls ----------------------------------------------------------
    platform::PictureBox* picLumivane;  // the unit's picture, the whole window
    platform::PictureBox* picNormal;    // hidden: every button up
    platform::PictureBox* picDepressed; // hidden: every button pressed
    platform::PictureBox* picWelcome;   // hidden: the welcome bitmap
    platform::PictureBox* picLCD;       // the LCD panel's drawing surface
    platform::Timer* tmrBattery;        // the poll timer
    platform::Timer* tmrMisc;           // one-shot: start-up, then row-4 restore
    // The progress panel (frmLumivane_Progress.cpp): a caption and three rows
    // of a label and a bar: the download's, the install's (program files or
    // the flash) and a closing note's, whose bar never shows.
    controls::UnicodeLabel* lblCaption = nullptr;
    std::array<controls::UnicodeLabel*, 3> lblProgress{};
    std::array<controls::QXProgress*, 3> Progress{};
    static constexpr size_t kDownloadRow = 0;
    static constexpr size_t kInstallRow = 1;
    static constexpr size_t kNoteRow = 2;

    // ---- Timing and phrases shared by the groups ----------------------------
    static constexpr int32_t kPollIntervalMs = 1000;
    // The pause that lets a phrase start before the next step.
    static constexpr int kSpeechGapMs = 200;
    // The message box's answer for its first button, Yes where it asks yes or no.
    static constexpr int32_t kYesButton = 1;
    // Said before a download powers the unit down. Fixed text: the phrase is
    // spelled for the voice; keep "cun-serve".
    static inline const QString kPowerSavingPhrase = QStringLiteral("Turning unit off to cun-serve power.");

    // ---- Fields ------------------------------------------------------------
    std::unique_ptr<LCDclass> LCD;
    int32_t FullHeight = 0;      // twips: the whole picture shown
    int32_t CollapsedHeight = 0; // twips: the normal view
    // The last press on the picture: a double click's second press repeats
    // it, and its release lets up the key it went down on.
    struct Press {
        platform::MouseArgs Args;
        std::optional<resources::UnitButton> Key;
    };
    Press lastPress_;
    // Bars the gauge shows now; every path that clears the LCD draws it anew.
    int32_t shownGaugeBars_ = -1;
    // What the next tmrMisc tick does.
    enum class MiscMode : int32_t { None = 0, StartUp = 1, RestoreRow4 = 2 };
    MiscMode MiscTimerMode = MiscMode::None;
    // The front panel and the voice.
    bool PanelReady = false; // the buttons react
    bool Busy = false;       // shutting down: no more polls or mouse input
    QString SavedRow4;       // row 4 as it was before a level slider showed
    // The size of the update run's download under way.
    int32_t DownloadTotal = 0;

    // The update steps' HTTP client, set only while a step runs.
    std::unique_ptr<HTTPClass> HTTP;
    // The voice; none while the program is silent (another language, or no voice).
    std::unique_ptr<platform::Voice> Speech;

    ProgramLocation location_;
    VoiceFactory makeVoice_;
    // The pause in each of the unload's passes.
    int unloadPassPauseMs_ = 100;
    // The self-update's pauses while the install bar advances (tests record them).
    std::function<void(int)> installPause_ = platform::Sleep;
};

} // namespace ui
