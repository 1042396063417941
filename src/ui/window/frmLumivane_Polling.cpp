// The once-a-second poll, the connected and not-connected screens, the
// welcome picture and the battery gauge.

#include "ui/window/frmLumivane.h"

#include "ui/window/LcdScreens.h"
#include "ui/window/ProgramVersion.h"

#include "app/Languages.h"
#include "app/Messages.h"
#include "app/ProgramState.h"
#include "device/UsbMessageHandler.h"
#include "lcd/LCDclass.h"
#include "platform/core/MessageLoop.h"
#include "platform/core/TickCount.h"

#include <QLocale>

namespace ui {
namespace {

// The GPS goes off this long after the unit was found, to save its battery.
constexpr int32_t kGpsOffDelayMs = 20000;

// Raw-dot geometry of the LCD: the battery icon left of a divider.
constexpr int32_t kDividerX = 10;
constexpr int32_t kDotsHigh = 43;
constexpr int32_t kBatteryLeft = 1;
constexpr int32_t kBatteryRight = 7;
constexpr int32_t kBatteryTop = 30;
constexpr int32_t kBatteryBottom = 43;
constexpr int32_t kGaugeLeft = 3;
constexpr int32_t kGaugeRight = 5;
constexpr int32_t kGaugeTop = 32;
constexpr int32_t kGaugeBottom = 41;

} // namespace

void frmLumivane::tmrBattery_Timer()
{
    tmrBattery->SetEnabled(false);
    if (Busy)
        return;
    RefreshBatteryVoltage();
    // Power-off may have come in the poll's yield.
    if (!Busy)
        tmrBattery->SetEnabled(true);
}

void frmLumivane::RefreshBatteryVoltage()
{
    UnitStatus& unit = modLumivane.Unit;
    const bool unitAnswers = usbMessageHandler::IsUnitConnected();
    if (unit.Connected) {
        if (unitAnswers) {
            if (!usbMessageHandler::GetBatteryLevel(unit.BatteryVolts))
                unit.BatteryVolts = 0;
            // Redraw only what changed: the poll runs all day, once a second.
            const QString voltage = VoltageText();
            if (LCD->Text(4) != voltage.leftJustified(LCDclass::kColumns, u' ', true))
                LCD->Display(4, voltage);
            RedrawBatteryLevelIfChanged();
        } else {
            unit.Connected = false;
            ShowNotConnected();
        }
    } else if (unitAnswers) {
        unit.Connected = true;
        ShowConnected();
    } else if (unit.FirstRefresh) {
        ShowNotConnected();
    } else {
        RedrawBatteryLevelIfChanged();
    }

    if (unit.Connected && unit.ConnectTick != -1
        && static_cast<uint32_t>(platform::TickDifference(platform::GetTickCount(), unit.ConnectTick))
               >= kGpsOffDelayMs) {
        unit.ConnectTick = -1;
        usbMessageHandler::KillGPS();
    }
    unit.FirstRefresh = false;
    platform::DoEvents();
}

void frmLumivane::ShowConnected()
{
    UnitStatus& unit = modLumivane.Unit;
    unit.ConnectTick = platform::GetTickCount();
    usbMessageHandler::GetVersion(unit.FwVersion.Major, unit.FwVersion.Minor, unit.FwVersion.Build);
    const QString serial = usbMessageHandler::GetSerialNumber();
    unit.UnitLanguageIndex = LanguageFromUnitCode(usbMessageHandler::GetUnitLanguageCode());

    LCD->Display(1, GetMessage(Msg::ProductName) + QStringLiteral(" v") + unit.FwVersion.Text());
    LCD->Display(2, GetMessage(Msg::Connected));
    QString serialRow;
    if (!serial.isEmpty()) {
        const QString language = unit.UnitLanguageIndex >= 0 ? modLumivane.Languages.value(unit.UnitLanguageIndex).Code
                                                             : QStringLiteral("??");
        serialRow = GetMessage(Msg::SerialNumber, serial) + u'-' + language;
    }
    LCD->Display(3, serialRow);
    LCD->Display(4, QString());
    Say(QStringLiteral("Lumivane Connected"));

    if (!usbMessageHandler::GetBatteryLevel(unit.BatteryVolts))
        unit.BatteryVolts = 0;
    LCD->Display(4, VoltageText());
    DrawBatteryLevel();
    // The window position and levels are kept each time the unit is found.
    SaveSettingsFile();
}

void frmLumivane::ShowNotConnected()
{
    UnitStatus& unit = modLumivane.Unit;
    unit.ConnectTick = -1;
    LCD->Display(1, GetMessage(Msg::ProductName));
    LCD->Display(2, GetMessage(Msg::NotConnected));
    LCD->Display(3, QStringLiteral("EXE v") + OwnVersion().Text());
    LCD->Display(4, QStringLiteral("DLL v") + unit.DllVersion.Text());
    Say(QStringLiteral("Lumivane Not Connected"));
    unit.BatteryVolts = 0;
    DrawBatteryLevel();
}

QString frmLumivane::LcdReading() const
{
    if (!LCD || !picLCD->Picture().isNull())
        return QString();
    QStringList lines;
    for (int32_t row = 1; row <= LCDclass::kRows; ++row) {
        if (const QString line = ReadableRow(LCD->Text(row)); !line.isEmpty())
            lines << line;
    }
    if (shownGaugeBars_ >= 0)
        lines << QStringLiteral("Battery %1 of %2").arg(shownGaugeBars_).arg(kBatteryGaugeBars);
    return lines.join(u'\n');
}

QString frmLumivane::VoltageText() const
{
    return QLocale().toString(static_cast<double>(modLumivane.Unit.BatteryVolts), 'f', 1) + u' '
           + GetMessage(Msg::Volts);
}

void frmLumivane::ShowWelcome()
{
    picLCD->SetPicture(picWelcome->Picture());
    // Every second pixel of every second line in the background colour, so the
    // picture shows through a grid like the LCD's own dots.
    for (int32_t x = -1; x <= 110; ++x) {
        for (int32_t y = -1; y <= kDotsHigh; ++y)
            LCD->DisplayPoint(x, y, 0);
    }
}

void frmLumivane::StartPolling()
{
    picLCD->SetPicture(QImage());
    DrawBatteryFrame();
    DrawBatteryLevel();
    ResumePolling();
}

void frmLumivane::ResumePolling()
{
    tmrBattery->SetInterval(kPollIntervalMs);
    tmrBattery->SetEnabled(true);
}

void frmLumivane::DrawBatteryFrame()
{
    LCD->CLS();
    for (int32_t y = 1; y <= kDotsHigh; ++y)
        LCD->DisplayPoint(kDividerX, y, 1);
    for (int32_t y = kBatteryTop; y <= kBatteryBottom; ++y) {
        LCD->DisplayPoint(kBatteryLeft, y, 1);
        LCD->DisplayPoint(kBatteryRight, y, 1);
    }
    for (int32_t x = kBatteryLeft; x <= kBatteryRight; ++x) {
        LCD->DisplayPoint(x, kBatteryTop, 1);
        LCD->DisplayPoint(x, kBatteryBottom, 1);
    }
    // The terminals, with a gap in the middle.
    for (int32_t x : {2, 3, 5, 6})
        LCD->DisplayPoint(x, kBatteryTop - 1, 1);
    LCD->Unfreeze();
}

void frmLumivane::RedrawBatteryLevelIfChanged()
{
    if (BatteryBars(modLumivane.Unit.BatteryVolts) != shownGaugeBars_)
        DrawBatteryLevel();
}

void frmLumivane::DrawBatteryLevel()
{
    const int32_t bars = BatteryBars(modLumivane.Unit.BatteryVolts);
    shownGaugeBars_ = bars;
    // The gauge fills from the bottom up, one dot row per bar.
    for (int32_t x = kGaugeLeft; x <= kGaugeRight; ++x) {
        for (int32_t y = kGaugeTop; y <= kGaugeBottom - bars; ++y)
            LCD->DisplayPoint(x, y, 0);
        for (int32_t y = kGaugeBottom + 1 - bars; y <= kGaugeBottom; ++y)
            LCD->DisplayPoint(x, y, 1);
    }
    LCD->Unfreeze();
}

} // namespace ui
