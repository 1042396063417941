#include "ui/window/frmLumivane.h"

#include "ui/window/LcdScreens.h"
#include "ui/window/WindowRegion.h"

#include "app/Languages.h"
#include "app/NumberText.h"
#include "app/ProgramState.h"
#include "app/Settings.h"
#include "app/UserInterface.h"
#include "device/UsbMessageHandler.h"
#include "lcd/LCDclass.h"
#include "net/HTTPClass.h"
#include "platform/core/EndProgram.h"
#include "platform/core/MessageLoop.h"
#include "platform/forms/Accessible.h"
#include "platform/forms/Colors.h"
#include "platform/forms/Twips.h"
#include "platform/speech/EspeakVoice.h"
#include "resources/ResourcePaths.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace ui {
namespace {

constexpr int kUnloadPasses = 20;
constexpr int32_t kStartUpDelayMs = 3000;

QImage Picture(const char* path)
{
    return QImage(QString::fromLatin1(path));
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : resources::kIconSizes)
        icon.addFile(QString::fromLatin1(resources::kIconPicturePattern).arg(size), QSize(size, size));
    return icon;
}

// A picture box that only holds a picture for the window's drawing.
platform::PictureBox* HiddenPicture(QWidget* parent, const QString& name, const QImage& picture)
{
    auto* box = new platform::PictureBox(parent);
    box->setObjectName(name);
    box->SetAutoSize(true);
    box->SetPicture(picture);
    box->hide();
    return box;
}

} // namespace

VoiceFactory SystemVoice()
{
    return [] { return std::unique_ptr<platform::Voice>(platform::EspeakVoice::Create()); };
}

frmLumivane::frmLumivane(ProgramLocation location, VoiceFactory makeVoice, QWidget* parent)
    : platform::Form(parent)
    , location_(std::move(location))
    , makeVoice_(std::move(makeVoice))
{
    setObjectName(QStringLiteral("frmLumivane"));
    setWindowTitle(QStringLiteral("Lumivane"));
    setWindowIcon(ProgramIcon());
    platform::ReadAsWindow(*this, platform::WindowRole::Frame);

    picLumivane = new platform::PictureBox(this);
    picLumivane->setObjectName(QStringLiteral("picLumivane"));
    picLumivane->SetAutoSize(true);
    picLumivane->SetPicture(Picture(resources::kUnitPicture));
    const QPixmap hand = QPixmap::fromImage(Picture(resources::kHandCursorPicture));
    picLumivane->SetMouseIcon(QCursor(hand, resources::kHandHotSpotX, resources::kHandHotSpotY));

    picNormal = HiddenPicture(this, QStringLiteral("picNormal"), QImage());
    picDepressed = HiddenPicture(this, QStringLiteral("picDepressed"), QImage()); // see DepressedPicture()
    picWelcome = HiddenPicture(this, QStringLiteral("picWelcome"), Picture(resources::kWelcomePicture));

    picLCD = new platform::PictureBox(this);
    picLCD->setObjectName(QStringLiteral("picLCD"));
    picLCD->SetBackColor(*ContrastColor(kDefaultContrast));
    picLCD->SetForeColor(platform::RgbColor(0, 0, 0));
    picLCD->raise();
    platform::ReadAsText(*picLCD, [this] { return LcdReading(); });
    CreateKeys();
    CreateProgressPanel();

    tmrBattery = new platform::Timer(this);
    tmrMisc = new platform::Timer(this);
    tmrBattery->setObjectName(QStringLiteral("tmrBattery"));
    tmrMisc->setObjectName(QStringLiteral("tmrMisc"));
    connect(tmrBattery, &platform::Timer::Tick, this, &frmLumivane::tmrBattery_Timer);
    connect(tmrMisc, &platform::Timer::Tick, this, &frmLumivane::tmrMisc_Timer);

    connect(picLumivane, &platform::PictureBox::MouseDown, this, &frmLumivane::picLumivane_MouseDown);
    connect(picLumivane, &platform::PictureBox::MouseMove, this, &frmLumivane::picLumivane_MouseMove);
    connect(picLumivane, &platform::PictureBox::MouseUp, this, &frmLumivane::picLumivane_MouseUp);
    connect(picLumivane, &platform::PictureBox::DblClick, this, &frmLumivane::picLumivane_DblClick);

    // As designed: the window shows the whole picture until it is shaped.
    resize(picLumivane->size());
    SetBorderStyle(platform::FormBorder::None);
}

frmLumivane::~frmLumivane() = default;

void frmLumivane::Form_Load()
{
    UnitStatus& unit = modLumivane.Unit;
    // The LANGUAGE setting is looked up in the language table.
    InitLanguages();
    unit.FirstRefresh = true;
    unit.ConnectTick = -1;
    QDir::setCurrent(location_.Folder);
    const StoredSettings stored = LoadSettings(
        SettingsPath(), WindowMetrics{Width(), Height(), platform::ScreenWidth(), platform::ScreenHeight()});
    KeepSettings(stored);
    // Until a poll reads the unit, it is taken to be as last recorded, and English.
    unit.FwVersion = stored.FwVersion;
    unit.UnitLanguageIndex = 0;
    picNormal->SetPicture(picLumivane->Picture());
    ShapeWindow();
    LayoutProgressPanel();
    HideProgressPanel();
    CollapseWindow();
    // A missing driver library ends the program here, before the window shows.
    usbMessageHandler::GetDllVersion(unit.DllVersion.Major, unit.DllVersion.Minor, unit.DllVersion.Build);
    CreateLCD();
    InitSpeech();
    ApplyVolume();
    ShowWelcome();
    Show();
    platform::DoEvents();
    // The front panel stays inactive and no poll runs until this tick.
    MiscTimerMode = MiscMode::StartUp;
    tmrMisc->SetInterval(kStartUpDelayMs);
    tmrMisc->SetEnabled(true);
}

void frmLumivane::ShapeWindow()
{
    picLumivane->move(0, 0);
    picLumivane->SetAutoSize(true);
    picLumivane->SetPicture(picLumivane->Picture());
    SetWidth(picLumivane->width() * platform::TwipsPerPixelX());
    SetHeight(picLumivane->height() * platform::TwipsPerPixelY());
    FullHeight = RoundToInt32(Height());
    CollapsedHeight = RoundToInt32(platform::TwipsPerPixelY() * resources::kCollapsedHeight);
    SetWindowRegion(RegionFromPicture(*picLumivane));
    Move(modLumivane.Settings.WindowLeft, modLumivane.Settings.WindowTop);
}

const platform::PictureBox& frmLumivane::DepressedPicture()
{
    // Read at the first press rather than at start-up: the first paint need
    // not wait for a second unit picture.
    if (picDepressed->Picture().isNull())
        picDepressed->SetPicture(Picture(resources::kUnitPressedPicture));
    return *picDepressed;
}

void frmLumivane::ExpandWindow()
{
    SetHeight(FullHeight);
}

void frmLumivane::CollapseWindow()
{
    SetHeight(CollapsedHeight);
}

void frmLumivane::CreateLCD()
{
    LCD = std::make_unique<LCDclass>();
    LCD->SetLCDpicture(picLCD);
    picLCD->move(resources::kLcdLeft, resources::kLcdTop);
    picLCD->resize(resources::kLcdWidth, resources::kLcdHeight);
}

void frmLumivane::tmrMisc_Timer()
{
    tmrMisc->SetInterval(0);
    tmrMisc->SetEnabled(false);
    switch (MiscTimerMode) {
    case MiscMode::StartUp:
        ApplyContrast();
        StartPolling();
        MiscTimerMode = MiscMode::None;
        PanelReady = true;
        break;
    case MiscMode::RestoreRow4:
        LCD->Display(4, SavedRow4);
        break;
    case MiscMode::None:
        break;
    }
}

void frmLumivane::EndSession()
{
    SaveSettingsFile();
    Unload();
}

void frmLumivane::Form_Unload(bool& cancel)
{
    (void)cancel;
    // A yield may re-arm a timer (a poll or a slider under way), so every
    // pass stops both again before the objects go.
    for (int pass = 0; pass < kUnloadPasses; ++pass) {
        StopTimers();
        platform::Sleep(unloadPassPauseMs_);
        platform::DoEvents();
    }
    // Nothing is saved here: power-off and the session's end save before they
    // unload.
    ReleaseAndEnd();
}

void frmLumivane::StopTimers()
{
    for (platform::Timer* timer : {tmrBattery, tmrMisc}) {
        timer->SetInterval(0);
        timer->SetEnabled(false);
    }
}

void frmLumivane::ReleaseAndEnd()
{
    StopTimers();
    LCD.reset();
    HTTP.reset();
    ReleaseCustomMessage();
    Speech.reset();
    // Any message window or dialog still loaded ends with the program.
    platform::EndProgram(0);
}

QString frmLumivane::SettingsPath() const
{
    return location_.FileNamed(QStringLiteral(".ini"));
}

void frmLumivane::SaveSettingsFile()
{
    ProgramSettings& kept = modLumivane.Settings;
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        kept.WindowTop = RoundToInt32(Top());
        kept.WindowLeft = RoundToInt32(Left());
    }
    SaveSettings(SettingsPath(), KeptSettings());
}

} // namespace ui
