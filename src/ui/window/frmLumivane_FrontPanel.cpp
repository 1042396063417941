// The seven painted buttons: which one the mouse is on, drawing them pressed
// and released, dragging the window everywhere else, and their actions.

#include "ui/window/frmLumivane.h"

#include "ui/window/FrontPanelKey.h"
#include "ui/window/LcdScreens.h"

#include "app/ProgramState.h"
#include "lcd/LCDclass.h"
#include "platform/core/MessageLoop.h"
#include "platform/desktop/DesktopOpener.h"
#include "platform/forms/Form.h"

namespace ui {
namespace {

constexpr int16_t kLeftButton = 1;
// The help button stays drawn pressed while the viewer starts.
constexpr int kHelpPauseMs = 500;

using resources::kUnitButtons;
using resources::RectOf;
using resources::UnitButton;

// Tab's order: the update key and help on the left, then the right column
// from the top, power-off last.
constexpr std::array<UnitButton, resources::kButtonCount> kKeyTabOrder{
    UnitButton::CheckForUpdates, UnitButton::Help,       UnitButton::VolumeDown, UnitButton::VolumeUp,
    UnitButton::ContrastDown,    UnitButton::ContrastUp, UnitButton::PowerOff,
};

} // namespace

void frmLumivane::CreateKeys()
{
    // Made in Tab's order, which the focus chain follows.
    for (const UnitButton button : kKeyTabOrder) {
        auto* key = new FrontPanelKey(button, picLumivane);
        key->setObjectName(platform::ControlArrayName(QStringLiteral("cmdKey"), static_cast<int>(button)));
        connect(key, &FrontPanelKey::Down, this, &frmLumivane::cmdKey_Down);
        connect(key, &FrontPanelKey::Up, this, &frmLumivane::cmdKey_Up);
    }
}

void frmLumivane::cmdKey_Down(UnitButton button)
{
    if (!Busy && PanelReady)
        ButtonDown(button);
}

void frmLumivane::cmdKey_Up(UnitButton button)
{
    if (!Busy && PanelReady)
        ButtonUp(button);
}

void frmLumivane::picLumivane_MouseDown(const platform::MouseArgs& args)
{
    if (Busy)
        return;
    if (!PanelReady) {
        BeginWindowDrag();
        return;
    }
    lastPress_ = {args, std::nullopt};
    if (args.Button != kLeftButton)
        return;
    lastPress_.Key = HitTest(args.X, args.Y);
    if (lastPress_.Key)
        ButtonDown(*lastPress_.Key);
    else
        BeginWindowDrag();
}

void frmLumivane::picLumivane_MouseMove(const platform::MouseArgs& args)
{
    if (Busy)
        return;
    if (!PanelReady) {
        // Only a held button can drag; a plain move has nothing to carry.
        if (args.Button != 0)
            BeginWindowDrag();
        return;
    }
    picLumivane->SetMousePointer(HitTest(args.X, args.Y) ? platform::MousePointer::Custom
                                                         : platform::MousePointer::Default);
}

void frmLumivane::picLumivane_MouseUp(const platform::MouseArgs& args)
{
    (void)args;
    if (Busy || !PanelReady)
        return;
    if (lastPress_.Key)
        ButtonUp(*lastPress_.Key);
    else
        BeginWindowDrag();
}

void frmLumivane::picLumivane_DblClick()
{
    // The second press of a double click counts as a press.
    picLumivane_MouseDown(lastPress_.Args);
}

std::optional<UnitButton> frmLumivane::HitTest(float x, float y) const
{
    for (const UnitButton button : kUnitButtons) {
        const resources::ButtonRect& r = RectOf(button);
        if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom)
            return button;
    }
    return std::nullopt;
}

void frmLumivane::ShowButtonDown(UnitButton button)
{
    const resources::ButtonRect& r = RectOf(button);
    picLumivane->BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, DepressedPicture(), r.left, r.top);
    picLumivane->Refresh();
}

void frmLumivane::ShowButtonUp(UnitButton button)
{
    const resources::ButtonRect& r = RectOf(button);
    picLumivane->BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, *picNormal, r.left, r.top);
    picLumivane->Refresh();
}

void frmLumivane::ButtonDown(UnitButton button)
{
    if (MiscTimerMode == MiscMode::StartUp)
        return;
    ShowButtonDown(button);
    switch (button) {
    case UnitButton::VolumeDown:
        VolumeDown();
        break;
    case UnitButton::VolumeUp:
        VolumeUp();
        break;
    case UnitButton::ContrastDown:
        ContrastDown();
        break;
    case UnitButton::ContrastUp:
        ContrastUp();
        break;
    case UnitButton::PowerOff:
        PowerOff();
        break;
    case UnitButton::Help:
        ShowHelp();
        ButtonUp(button);
        break;
    case UnitButton::CheckForUpdates:
        CheckUpdatesButton();
        ButtonUp(button);
        break;
    }
}

void frmLumivane::ButtonUp(UnitButton button)
{
    if (MiscTimerMode == MiscMode::StartUp)
        return;
    ShowButtonUp(button);
}

void frmLumivane::VolumeDown()
{
    int32_t& level = modLumivane.Settings.SoundLevel;
    if (level > kLowestVolume)
        --level;
    ApplyVolume();
    SayLevel(QStringLiteral("Volume "), level);
    ShowVolume();
}

void frmLumivane::VolumeUp()
{
    int32_t& level = modLumivane.Settings.SoundLevel;
    if (level < kHighestVolume)
        ++level;
    ApplyVolume();
    SayLevel(QStringLiteral("Volume "), level);
    ShowVolume();
}

void frmLumivane::ContrastDown()
{
    int32_t& level = modLumivane.Settings.LcdLevel;
    if (level > kLowestContrast)
        --level;
    SayLevel(QStringLiteral("LCD"), level);
    ApplyContrast();
}

void frmLumivane::ContrastUp()
{
    int32_t& level = modLumivane.Settings.LcdLevel;
    if (level < kHighestContrast)
        ++level;
    SayLevel(QStringLiteral("LCD"), level);
    ApplyContrast();
}

void frmLumivane::PowerOff()
{
    // No more polls or mouse input; no command goes to the unit.
    Busy = true;
    CollapseWindow();
    PanelReady = false;
    picLumivane->SetMousePointer(platform::MousePointer::Default);
    SaveSettingsFile();
    LCD->SetBackColor(*ContrastColor(kDefaultContrast));
    ShowWelcome();
    platform::DoEvents();
    Say(QStringLiteral("Goodbye"));
    Unload();
}

void frmLumivane::ShowHelp()
{
    platform::ShellOpen(location_.FileNamed(QStringLiteral(".chm")));
    platform::Sleep(kHelpPauseMs);
}

void frmLumivane::CheckUpdatesButton()
{
    // While the workflow runs, a press on the picture drags the window.
    PanelReady = false;
    picLumivane->SetMousePointer(platform::MousePointer::Default);
    CheckForUpdates();
    PanelReady = true;
}

} // namespace ui
