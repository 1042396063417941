#pragma once
// The settings file "[LUMIVANE]": what it holds, read into a record and
// written from one, and that record kept in the program-wide state.

#include "app/ProgramState.h"
#include "app/Version.h"

#include <QString>

#include <cstdint>

// Sizes in twips, used for the centred default window position.
struct WindowMetrics {
    double WindowWidth = 0;
    double WindowHeight = 0;
    double ScreenWidth = 0;
    double ScreenHeight = 0;
};

// What the settings file holds, with the defaults for what it lacks.
struct StoredSettings {
    ProgramSettings Settings;
    // An update list's location is the file's own when URLSet, otherwise the
    // built-in one, which is not written back.
    QString ProgramListURL;
    bool ProgramListURLSet = false;
    QString FirmwareListURL;
    bool FirmwareListURLSet = false;
    // The unit's firmware as the file last recorded it ("LvVersion").
    Version FwVersion;
};

// Reads the file; a missing or unreadable one gives the defaults, with the
// window centred on the screen.
StoredSettings LoadSettings(const QString& path, const WindowMetrics& metrics);

// Puts what SaveSettings writes, the settings and the list locations, into
// the program-wide state.
void KeepSettings(const StoredSettings& stored);
// What KeepSettings put into the state, as the program has changed it since;
// the unit's recorded firmware is left at its default.
StoredSettings KeptSettings();

// Rewrites the whole file from the record, all but the unit's recorded
// firmware, which only a load reads. False when the file could not be
// replaced (the old one stays).
bool SaveSettings(const QString& path, const StoredSettings& stored);

QString DefaultProgramURL();
QString DefaultFirmwareURL();
