#pragma once
// The program-wide state, read and written directly by the app and ui layers
// on the one GUI thread, grouped by what it describes: the settings, the unit, the
// languages and the two update lists. What only the main window uses is the
// window's own.

#include "app/Version.h"

#include <QList>
#include <QString>

#include <cstdint>

struct LanguageEntry {
    QString Name; // the language's own name
    QString Code; // two upper-case letters
};

struct ProgramListEntry {
    QString FileName;  // final name in the program folder
    QString LocalName; // "$" + FileName, the download name
    int32_t Size = 0;
    QString Version; // "major.minor.build" for .EXE/.DLL, a date "yyyy-mm-dd" otherwise
    bool NeedsUpdate = false;
};

struct FirmwareListEntry {
    QString BaseName;
    QString Extension;
    QString LocalName; // "$" + BaseName + "." + Extension
    QString VersionText;
    Version VersionNumber; // read from VersionText
    QString Date;
    int32_t Size = 0;
    QString Notes; // note lines, each followed by CR LF
};

// What the settings file keeps, apart from the list locations.
struct ProgramSettings {
    int32_t WindowTop = 0;  // twips
    int32_t WindowLeft = 0; // twips
    bool AdminMode = false;
    bool Internet = false;
    int32_t LcdLevel = 0;
    int32_t SoundLevel = 0;
    int32_t LanguageIndex = 0;
    // The last downloaded firmware package.
    Version FileVersion;
    QString FirmwareFileName;
};

// The unit as the last poll found it, and the driver library that reaches it.
struct UnitStatus {
    bool Connected = false;
    float BatteryVolts = 0;
    Version DllVersion;
    Version FwVersion;
    int32_t UnitLanguageIndex = 0; // or kUnknownLanguage, kAnyLanguage
    int32_t ConnectTick = 0;       // -1: none, or already handled
    bool FirstRefresh = false;
};

// Where an update list was fetched from, its location split into parts. The
// files the list names lie in the same folder of the same server.
struct ListSite {
    QString Server;
    QString Path;
    QString File;
    QString User;
    QString Password;
};

// One update list: where it lies (kept in the settings file), the site it
// was last fetched from, and its entries.
template <typename Entry>
struct UpdateList {
    QString URL;
    bool URLSet = false; // the location came from the settings file
    ListSite Site;
    // Entry n of a list is element n - 1; a count of 0 means none.
    QList<Entry> Entries;
    int32_t Count() const { return static_cast<int32_t>(Entries.size()); }
};

struct ModLumivane {
    QList<LanguageEntry> Languages;
    int32_t LanguageCount() const { return static_cast<int32_t>(Languages.size()); }

    ProgramSettings Settings;
    UnitStatus Unit;
    UpdateList<ProgramListEntry> ProgramList;
    UpdateList<FirmwareListEntry> FirmwareList;
};

extern ModLumivane modLumivane;

// Puts every variable back to its value before start-up (for tests).
void ResetProgramState();
