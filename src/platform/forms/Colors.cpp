#include "platform/forms/Colors.h"

#include <QApplication>
#include <QPalette>

#include <array>

namespace platform {
namespace {

struct SystemColor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The platform's system colour indexes 0 to 30 in the palette's terms; index
// 25 has no colour of its own.
constexpr std::array<std::optional<SystemColor>, 31> kSystemColors = {{
    SystemColor{QPalette::Active, QPalette::Mid},               // scroll bar
    SystemColor{QPalette::Active, QPalette::Dark},              // desktop
    SystemColor{QPalette::Active, QPalette::Highlight},         // active caption
    SystemColor{QPalette::Inactive, QPalette::Highlight},       // inactive caption
    SystemColor{QPalette::Active, QPalette::Window},            // menu
    SystemColor{QPalette::Active, QPalette::Base},              // window
    SystemColor{QPalette::Active, QPalette::Shadow},            // window frame
    SystemColor{QPalette::Active, QPalette::WindowText},        // menu text
    SystemColor{QPalette::Active, QPalette::Text},              // window text
    SystemColor{QPalette::Active, QPalette::HighlightedText},   // caption text
    SystemColor{QPalette::Active, QPalette::Window},            // active border
    SystemColor{QPalette::Inactive, QPalette::Window},          // inactive border
    SystemColor{QPalette::Active, QPalette::Dark},              // application workspace
    SystemColor{QPalette::Active, QPalette::Highlight},         // highlight
    SystemColor{QPalette::Active, QPalette::HighlightedText},   // highlighted text
    SystemColor{QPalette::Active, QPalette::Button},            // button face
    SystemColor{QPalette::Active, QPalette::Dark},              // button shadow
    SystemColor{QPalette::Disabled, QPalette::ButtonText},      // grey text
    SystemColor{QPalette::Active, QPalette::ButtonText},        // button text
    SystemColor{QPalette::Inactive, QPalette::HighlightedText}, // inactive caption text
    SystemColor{QPalette::Active, QPalette::Light},             // button highlight
    SystemColor{QPalette::Active, QPalette::Shadow},            // 3-D dark shadow
    SystemColor{QPalette::Active, QPalette::Midlight},          // 3-D light
    SystemColor{QPalette::Active, QPalette::ToolTipText},       // tooltip text
    SystemColor{QPalette::Active, QPalette::ToolTipBase},       // tooltip background
    std::nullopt,
    SystemColor{QPalette::Active, QPalette::Link},        // hot-tracked item
    SystemColor{QPalette::Active, QPalette::Highlight},   // active caption gradient
    SystemColor{QPalette::Inactive, QPalette::Highlight}, // inactive caption gradient
    SystemColor{QPalette::Active, QPalette::Highlight},   // menu highlight
    SystemColor{QPalette::Active, QPalette::Window},      // menu bar
}};

} // namespace

int32_t RgbColor(int red, int green, int blue)
{
    return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
}

QRgb ToQRgb(int32_t color)
{
    return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

int32_t FromQRgb(QRgb rgb)
{
    return RgbColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

std::optional<int32_t> OleTranslateColor(uint32_t oleColor)
{
    const uint32_t kind = oleColor >> 24;
    if (kind == 0x00 || kind == 0x02) // RGB, or palette-relative RGB without a palette
        return static_cast<int32_t>(oleColor & 0xFFFFFF);
    if (kind != 0x80)
        return std::nullopt;
    const uint32_t index = oleColor & 0xFFFFFF;
    if (index >= kSystemColors.size() || !kSystemColors[index])
        return std::nullopt;
    const SystemColor& sys = *kSystemColors[index];
    return FromQRgb(QApplication::palette().color(sys.group, sys.role).rgb());
}

} // namespace platform
