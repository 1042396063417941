// Contrast and volume on the LCD: the background colour of the contrast
// level, and a slider on row 4 for one second after a level changes.

#include "ui/window/frmLumivane.h"

#include "ui/window/LcdScreens.h"

#include "app/ProgramState.h"
#include "lcd/LCDclass.h"

namespace ui {
namespace {

constexpr int32_t kSliderShownMs = 1000;
constexpr int32_t kLcdRows = 4;

} // namespace

void frmLumivane::ApplyContrast()
{
    if (const std::optional<int32_t> color = ContrastColor(modLumivane.Settings.LcdLevel))
        LCD->SetBackColor(*color);
    // The frame clears the whole LCD, so every row is drawn again in the new
    // colours.
    DrawBatteryFrame();
    DrawBatteryLevel();
    for (int32_t row = 1; row <= kLcdRows; ++row)
        LCD->Display(row, LCD->Text(row));
    ShowLevelSlider(ContrastSlider(modLumivane.Settings.LcdLevel));
}

void frmLumivane::ShowVolume()
{
    ShowLevelSlider(VolumeSlider(modLumivane.Settings.SoundLevel));
}

void frmLumivane::ShowLevelSlider(const QString& slider)
{
    // While a slider is still up, row 4 holds that slider: the row to bring
    // back is the one saved before it.
    const bool sliderShown = MiscTimerMode == MiscMode::RestoreRow4 && tmrMisc->Enabled() && tmrMisc->Interval() > 0;
    if (!sliderShown)
        SavedRow4 = LCD->Text(4);
    LCD->Display(4, slider);
    MiscTimerMode = MiscMode::RestoreRow4;
    tmrMisc->SetEnabled(false);
    tmrMisc->SetInterval(kSliderShownMs);
    tmrMisc->SetEnabled(true);
}

void frmLumivane::SayLevel(const QString& word, int32_t level)
{
    if (!Speech)
        return;
    // A phrase still under way is cut off by the bare number: quick presses
    // are heard as a count.
    if (Speech->RunningState() == platform::VoiceRunningState::Speaking)
        Say(QString::number(level));
    else
        Say(word + QString::number(level));
}

} // namespace ui
