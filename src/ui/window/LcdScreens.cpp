#include "ui/window/LcdScreens.h"

#include "app/NumberText.h"
#include "lcd/LcdReading.h"
#include "platform/core/AnsiCodec.h"
#include "platform/forms/Colors.h"

#include <algorithm>
#include <array>

namespace ui {
namespace {

// In the LCD font, code 254 is a hollow box and 255 a full block.
constexpr uint8_t kTrackCode = 254;
constexpr uint8_t kKnobCode = 255;

struct Rgb {
    int red;
    int green;
    int blue;
};

constexpr std::array<Rgb, 9> kContrastColors{{
    {133, 148, 201},
    {157, 156, 186},
    {182, 165, 172},
    {218, 178, 150},
    {255, 192, 128},
    {253, 204, 153},
    {252, 216, 177},
    {249, 233, 211},
    {248, 246, 238},
}};

// A track of `places` with the knob at `knob` (1-based); a knob beyond the
// track, from a level out of range in the settings, sits at its nearer end.
QString Track(int places, int knob)
{
    knob = std::clamp(knob, 1, places);
    const QChar track = platform::AnsiChar(kTrackCode);
    return QString(knob - 1, track) + platform::AnsiChar(kKnobCode) + QString(places - knob, track);
}

} // namespace

std::optional<int32_t> ContrastColor(int32_t level)
{
    if (level < kLowestContrast || level > kHighestContrast)
        return std::nullopt;
    const Rgb& c = kContrastColors[static_cast<size_t>(level - kLowestContrast)];
    return platform::RgbColor(c.red, c.green, c.blue);
}

QString ContrastSlider(int32_t level)
{
    // Fixed text: one blank after "Contrast", two after "Volume" below; with
    // its track each fills the LCD row's 18 characters.
    return QStringLiteral("Contrast ") + Track(kHighestContrast, level);
}

QString VolumeSlider(int32_t level)
{
    return QStringLiteral("Volume  ") + Track(kHighestVolume + 1, level + 1);
}

QString ReadableRow(const QString& row)
{
    struct Slider {
        const char* name;
        int32_t lowest;
        int32_t highest;
        QString (*draw)(int32_t);
    };
    for (const Slider& slider : {Slider{"Volume", kLowestVolume, kHighestVolume, VolumeSlider},
                                 Slider{"Contrast", kLowestContrast, kHighestContrast, ContrastSlider}}) {
        for (int32_t level = slider.lowest; level <= slider.highest; ++level) {
            if (row == slider.draw(level))
                return QStringLiteral("%1 %2 of %3").arg(QLatin1String(slider.name)).arg(level).arg(slider.highest);
        }
    }
    return lcd::ReadableText(row);
}

int32_t BatteryBars(float volts)
{
    const int32_t bars = RoundToInt32((static_cast<double>(volts) - 2.0) / 1.0 * 9 + 1);
    if (bars > kBatteryGaugeBars)
        return kBatteryGaugeBars;
    return bars < 1 ? 0 : bars;
}

} // namespace ui
