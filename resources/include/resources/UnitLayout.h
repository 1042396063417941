#pragma once
// Where things lie on the unit's picture, in pixels from its top-left corner.
// The picture generator draws to these numbers and the main window hit-tests
// and places its controls with them, so the two cannot drift apart.

#include <array>
#include <cstddef>

namespace resources {

inline constexpr int kUnitWidth = 537;
inline constexpr int kUnitHeight = 473;
// Rows 0 to kCollapsedHeight - 1 show the unit; the progress panel lies below.
inline constexpr int kCollapsedHeight = 197;

// The LCD window, covered exactly by the LCD panel's drawing surface.
inline constexpr int kLcdLeft = 155;
inline constexpr int kLcdTop = 60;
inline constexpr int kLcdWidth = 232;
inline constexpr int kLcdHeight = 97;

// A painted button; all four edges belong to it.
struct ButtonRect {
    int left;
    int top;
    int right;
    int bottom;
};

// Buttons 1 to 7 in order (element n - 1 is button n).
enum class UnitButton { VolumeDown = 1, VolumeUp, ContrastDown, ContrastUp, PowerOff, Help, CheckForUpdates };
inline constexpr int kButtonCount = 7;
inline constexpr std::array<ButtonRect, kButtonCount> kButtonRects{{
    {417, 41, 449, 68},   // volume down
    {450, 41, 473, 68},   // volume up
    {417, 84, 449, 110},  // contrast down
    {450, 84, 473, 110},  // contrast up
    {416, 138, 474, 167}, // power off
    {100, 144, 140, 174}, // help
    {61, 57, 140, 138},   // check for updates
}};

inline constexpr std::array<UnitButton, kButtonCount> kUnitButtons{
    UnitButton::VolumeDown, UnitButton::VolumeUp, UnitButton::ContrastDown,    UnitButton::ContrastUp,
    UnitButton::PowerOff,   UnitButton::Help,     UnitButton::CheckForUpdates,
};

// Where `button` stands in a table of the buttons.
constexpr size_t ButtonIndex(UnitButton button)
{
    return static_cast<size_t>(button) - 1;
}

constexpr const ButtonRect& RectOf(UnitButton button)
{
    return kButtonRects[ButtonIndex(button)];
}

inline constexpr int kWelcomeWidth = 228;
inline constexpr int kWelcomeHeight = 67;

// The progress bars' tile (the fill repeats its columns 1 to 4) and empty bar.
inline constexpr int kProgressTileSize = 16;
inline constexpr int kProgressBackWidth = 405;
inline constexpr int kProgressBackHeight = 16;

inline constexpr int kHandCursorSize = 32;
inline constexpr int kHandHotSpotX = 12;
inline constexpr int kHandHotSpotY = 1;

// The icon is drawn at each of these sizes.
inline constexpr std::array<int, 6> kIconSizes{16, 24, 32, 48, 64, 256};

} // namespace resources
