#pragma once
// The unit's seven keys as a screen reader and the keyboard meet them, as the
// tests expect them: each key's name, in Tab's order.

#include "resources/UnitLayout.h"

#include <array>

namespace testsupport {

struct KeyAsRead {
    resources::UnitButton Key;
    const char* Name;
};

inline constexpr std::array<KeyAsRead, resources::kButtonCount> kKeysInTabOrder{{
    {resources::UnitButton::CheckForUpdates, "Check for updates"},
    {resources::UnitButton::Help, "Help"},
    {resources::UnitButton::VolumeDown, "Volume down"},
    {resources::UnitButton::VolumeUp, "Volume up"},
    {resources::UnitButton::ContrastDown, "Contrast down"},
    {resources::UnitButton::ContrastUp, "Contrast up"},
    {resources::UnitButton::PowerOff, "Power off"},
}};

} // namespace testsupport
