#pragma once
// What the main window shows on the LCD, as plain values: the background
// colour of each contrast level, the level sliders of row 4 and the battery
// gauge's fill; and how a row reads to someone who cannot see it.

#include <QString>

#include <cstdint>
#include <optional>

namespace ui {

inline constexpr int32_t kLowestContrast = 1;
inline constexpr int32_t kHighestContrast = 9;
inline constexpr int32_t kDefaultContrast = 5;
inline constexpr int32_t kLowestVolume = 0;
inline constexpr int32_t kHighestVolume = 9;

// The LCD background of a contrast level 1 to 9 (platform colour); none
// outside that range.
std::optional<int32_t> ContrastColor(int32_t level);

// "Contrast " and a track of nine places with the knob at place `level`.
QString ContrastSlider(int32_t level);
// "Volume  " and a track of ten places with the knob at place `level` + 1.
QString VolumeSlider(int32_t level);

// A row as read: a level slider as its level ("Volume 5 of 9"), any other
// row as the LCD's font shows it (lcd::ReadableText).
QString ReadableRow(const QString& row);

inline constexpr int32_t kBatteryGaugeBars = 10;

// Lit rows of the battery gauge, 0 to kBatteryGaugeBars: one at 2.0 V, one
// more for each ninth of a volt, ten from 3.0 V.
int32_t BatteryBars(float volts);

} // namespace ui
