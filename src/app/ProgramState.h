#pragma once
// The program-wide state: settings-backed values and run-time values, read
// and written directly by every subsystem on the one GUI thread.

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class CustomMessageBox;

struct LanguageEntry {
    QString Name; // the language's own name
    QString Code; // two upper-case letters
};

struct ProgramListEntry {
    QString FileName;  // final name in the program folder
    QString LocalName; // "$" + FileName, the download name
    int32_t Size = 0;
    QString Version;   // "major.minor.build" for .EXE/.DLL, a date "yyyy-mm-dd" otherwise
    bool NeedsUpdate = false;
};

struct FirmwareListEntry {
    QString BaseName;
    QString Extension;
    QString LocalName; // "$" + BaseName + "." + Extension
    QString VersionText;
    int32_t Major = 0;
    int32_t Minor = 0;
    int32_t Build = 0;
    QString Date;
    int32_t Size = 0;
    QString Notes;     // note lines, each followed by CR LF
};

struct ModLumivane {
    QList<LanguageEntry> Languages;
    int32_t LanguageCount() const { return static_cast<int32_t>(Languages.size()); }

    int32_t WindowTop = 0;  // twips
    int32_t WindowLeft = 0; // twips
    bool AdminMode = false;
    bool Internet = false;
    bool SkipDatabase = false;
    QString ProgramListURL;
    bool ProgramListURLSet = false;
    QString FirmwareListURL;
    bool FirmwareListURLSet = false;
    int32_t LcdLevel = 0;
    int32_t SoundLevel = 0;
    bool SpeechAvailable = false;
    float BatteryVolts = 0;
    bool Connected = false;
    bool PanelReady = false;
    bool Busy = false;
    int32_t DllMajor = 0;
    int32_t DllMinor = 0;
    int32_t DllBuild = 0;
    int32_t FwMajor = 0;
    int32_t FwMinor = 0;
    int32_t FwBuild = 0;
    bool FirstRefresh = false;
    bool InternetAvailable = false;
    int32_t FileMajor = 0;
    int32_t FileMinor = 0;
    int32_t FileBuild = 0;
    QString FirmwareFileName;
    QString SavedRow4;
    int32_t ConnectTick = 0; // -1: none, or already handled
    int32_t LanguageIndex = 0;
    int32_t UnitLanguageIndex = 0; // -1 unknown, -2 any language

    QString ProgramListServer;
    QString ProgramListPath;
    QString ProgramListFile;
    QString ProgramListUser;
    QString ProgramListPassword;
    QString FirmwareListServer;
    QString FirmwareListPath;
    QString FirmwareListFile;
    QString FirmwareListUser;
    QString FirmwareListPassword;

    int32_t DownloadTotal = 0;
    // Entry n of a list is element n - 1; a count of 0 means none.
    QList<FirmwareListEntry> FirmwareList;
    int32_t FirmwareListCount() const { return static_cast<int32_t>(FirmwareList.size()); }
    QList<ProgramListEntry> ProgramList;
    int32_t ProgramListCount() const { return static_cast<int32_t>(ProgramList.size()); }

    // The one message box object, created at first use (CustomMessage()) and
    // released when the main window unloads.
    std::unique_ptr<CustomMessageBox> CustomMessage;
};

extern ModLumivane modLumivane;

// Puts every variable back to its value before start-up (for tests).
void ResetProgramState();
