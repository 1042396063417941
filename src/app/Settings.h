#pragma once
// The settings file "[LUMIVANE]" mapped onto the program-wide state.

#include <QString>

#include <cstdint>
#include <optional>

// Sizes in twips, used for the centred default window position.
struct WindowMetrics {
    double WindowWidth = 0;
    double WindowHeight = 0;
    double ScreenWidth = 0;
    double ScreenHeight = 0;
};

// The main window's top-left corner in twips, known while it is in its normal
// state (neither minimised nor maximised).
struct WindowPosition {
    double Top = 0;
    double Left = 0;
};

void LoadSettings(const QString& path, const WindowMetrics& metrics);

// Rewrites the whole file from the state. Without a position, the last known
// one is written. False when the file could not be replaced (the old one stays).
bool SaveSettings(const QString& path, std::optional<WindowPosition> normalWindowPosition);

// "major.minor.build": exactly three parts, missing ones 0, extra ones ignored.
void ParseVersion(const QString& text, int32_t& major, int32_t& minor, int32_t& build);

QString DefaultProgramURL();
QString DefaultFirmwareURL();
