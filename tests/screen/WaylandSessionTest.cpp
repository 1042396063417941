// Risk: in a Wayland session the program's window becomes a Wayland surface (the key colour shows around the outline
// and the X11 services miss it), a compositor that ignores the X shape shows black around the outline, or the help
// viewer opens where the window finder cannot see it.
#include "DesktopHome.h"
#include "SimUnit.h"
#include "WaitFor.h"
#include "Weston.h"
#include "XServer.h"

#include "platform/desktop/WindowFinder.h"
#include "resources/ResourcePaths.h"
#include "resources/UnitLayout.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

using testsupport::WaitFor;

namespace {

const QString kHelpTitle = QStringLiteral("Lumivane Upgrade Help");
// Generous: a loaded machine starts a compositor, XWayland and the program.
constexpr int kStartMs = 60000;
constexpr int kShotPollMs = 200;
// Enough of the unit's picture to know the window reached the screen; the
// LCD and the keys may differ from the picture.
constexpr double kShownShare = 0.75;

int PixelsOf(const QImage& shot, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        count += int(std::count(line, line + shot.width(), colour));
    }
    return count;
}

// The share of the picture's pixels inside the outline that the shot shows
// where the window lies.
double ShareShown(const QImage& shot, const QImage& picture, const QRect& window)
{
    const QRgb key = picture.pixel(0, 0);
    int inside = 0;
    int shown = 0;
    for (int y = 0; y < std::min(picture.height(), window.height()); ++y) {
        for (int x = 0; x < std::min(picture.width(), window.width()); ++x) {
            const QRgb drawn = picture.pixel(x, y);
            if (drawn == key)
                continue;
            ++inside;
            const QPoint onScreen = window.topLeft() + QPoint(x, y);
            shown += shot.rect().contains(onScreen) && shot.pixel(onScreen) == drawn;
        }
    }
    return inside > 0 ? double(shown) / inside : 0;
}

// The desktop's colour, or that colour darkened by the compositor's shadow:
// every channel scaled alike, by no more than the darkest shadow.
bool DesktopOrItsShadow(QRgb seen)
{
    constexpr QRgb kDesktop = testsupport::kWestonDesktopColour;
    constexpr double kDarkestShadow = 0.4;
    constexpr int kTolerance = 3;
    // Blue is the desktop's brightest channel.
    const double share = double(qBlue(seen)) / qBlue(kDesktop);
    return share >= kDarkestShadow && share <= 1.0 && std::abs(qRed(seen) - qRed(kDesktop) * share) <= kTolerance
           && std::abs(qGreen(seen) - qGreen(kDesktop) * share) <= kTolerance;
}

// The pixels of the shot where the window lies but its picture is outside the
// outline, that show something other than the desktop or its shadow.
int ForeignPixelsOutsideTheOutline(const QImage& shot, const QImage& picture, const QRect& window)
{
    const QRgb key = picture.pixel(0, 0);
    int foreign = 0;
    for (int y = 0; y < std::min(picture.height(), window.height()); ++y) {
        for (int x = 0; x < std::min(picture.width(), window.width()); ++x) {
            const QPoint onScreen = window.topLeft() + QPoint(x, y);
            if (picture.pixel(x, y) == key && shot.rect().contains(onScreen))
                foreign += !DesktopOrItsShadow(shot.pixel(onScreen));
        }
    }
    return foreign;
}

// The real program on a private weston with XWayland, started as a Wayland
// session starts it: no Qt platform named, WAYLAND_DISPLAY and
// XDG_SESSION_TYPE=wayland set, DISPLAY naming XWayland.
class WaylandSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"weston", "Xwayland", "weston-screenshooter", "xchm", "xdg-open"}) {
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                << tool << " is missing; scripts/deps.sh installs it";
        }
        // Without Qt's wayland plugin Qt would take xcb by itself, and the
        // program's own choice would go untested.
        ASSERT_TRUE(QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath)
                                  + QStringLiteral("/platforms/libqwayland-generic.so")))
            << "Qt's wayland plugin is missing; scripts/deps.sh installs qt6-wayland";
        ASSERT_TRUE(root.isValid());
        weston = std::make_unique<testsupport::Weston>(QSize(1024, 768));
        ASSERT_TRUE(weston->IsRunning()) << "weston did not start:\n" << weston->Log().toStdString();
        // The window finder looks at XWayland's display.
        qputenv("DISPLAY", weston->XDisplay());

        ASSERT_TRUE(QDir().mkpath(ProgramFile({})));
        ASSERT_TRUE(SimUnit::CopyProgram(ProgramFile({})));
        // Silent: the machine need not have a sound device.
        QFile settings(ProgramFile(QStringLiteral("Lumivane.ini")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[LUMIVANE]\r\nSoundLevel=0\r\n");
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            if (!program.waitForFinished(10000))
                program.kill();
            program.waitForFinished(10000);
        }
        if (weston && weston->IsRunning())
            testsupport::EndClientsOn(weston->XDisplay(), {});
        weston.reset();
    }

    QString ProgramFile(const QString& name) const { return root.filePath(QStringLiteral("program/") + name); }

    // Starts the program in the session, with a desktop home of its own where
    // xchm views the help.
    void StartProgram()
    {
        const QProcessEnvironment home = testsupport::OwnHome(root.filePath(QStringLiteral("desktop")));
        ASSERT_EQ(testsupport::RunChmViewerSetUp(home), 0);
        program.setProcessEnvironment(weston->SessionEnvironment(home));
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(ProgramFile(QStringLiteral("Lumivane.exe")), {});
        ASSERT_TRUE(program.waitForStarted(kStartMs));
    }

    // The program's main window among XWayland's X11 windows.
    std::optional<testsupport::ClientWindow> MainWindow() const
    {
        for (const testsupport::ClientWindow& window : testsupport::WindowsOn(weston->XDisplay())) {
            if (window.Pid == program.processId() && window.Title == QStringLiteral("Lumivane"))
                return window;
        }
        return std::nullopt;
    }

    SimUnit unit;
    QTemporaryDir root;
    std::unique_ptr<testsupport::Weston> weston;
    QProcess program;
};

TEST_F(WaylandSession, TheProgramRunsThroughXWaylandAndTheDesktopShowsAroundItsOutline)
{
    const QImage picture = QImage(QString::fromLatin1(resources::kUnitPicture)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    StartProgram();
    ASSERT_TRUE(WaitFor([&] { return MainWindow().has_value(); }, kStartMs))
        << "the program shows no X11 window on XWayland";

    // Shots until the window's picture has reached the screen; no shot may
    // show the key colour.
    QList<int> keyPixels;
    double shown = 0;
    QImage lastShot;
    WaitFor(
        [&] {
            const std::optional<testsupport::ClientWindow> window = MainWindow();
            lastShot = weston->Screenshot();
            if (!window || lastShot.isNull())
                return false;
            keyPixels.append(PixelsOf(lastShot, picture.pixel(0, 0)));
            shown = ShareShown(lastShot, picture, window->Geometry);
            return shown >= kShownShare;
        },
        kStartMs, kShotPollMs);
    if (const QString folder = qEnvironmentVariable("LUMIVANE_SCREEN_PNG_DIR"); !folder.isEmpty())
        lastShot.save(folder + QStringLiteral("/wayland-session.png"));
    EXPECT_GE(shown, kShownShare) << "the unit's picture did not reach the screen";
    // weston draws the window's whole buffer, whatever its X shape.
    const std::optional<testsupport::ClientWindow> window = MainWindow();
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(ForeignPixelsOutsideTheOutline(lastShot, picture, window->Geometry), 0)
        << "outside the outline the desktop does not show";
    ASSERT_FALSE(keyPixels.isEmpty()) << "no screenshot was taken";
    EXPECT_EQ(*std::max_element(keyPixels.begin(), keyPixels.end()), 0)
        << "key-colour pixels in the shots: " << ::testing::PrintToString(keyPixels.toVector());
}

TEST_F(WaylandSession, TheHelpKeyOpensAViewerWindowThatTheFinderSeesAndCloses)
{
    unit.InitPlugged({"--battery", "3.6"});
    StartProgram();
    ASSERT_TRUE(WaitFor([&] { return MainWindow().has_value(); }, kStartMs));
    // The keys answer once the start-up is over, when the polls begin.
    ASSERT_TRUE(WaitFor([&] { return unit.Log().contains(QStringLiteral("getBatteryLevel -> 0")); }, kStartMs, 200))
        << "the program never polled the unit";

    // XWayland has no pointer under a headless compositor to click with, so
    // the click is sent to the window as X events.
    const resources::ButtonRect& help = resources::RectOf(resources::UnitButton::Help);
    testsupport::SendClick(weston->XDisplay(), MainWindow()->Id,
                           QPoint((help.left + help.right) / 2, (help.top + help.bottom) / 2));
    ASSERT_TRUE(WaitFor([&] { return platform::WindowExists(kHelpTitle); }, kStartMs))
        << "the window finder never saw the viewer";
    const QList<testsupport::ClientWindow> windows = testsupport::WindowsOn(weston->XDisplay());
    EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [](const testsupport::ClientWindow& window) {
        return window.Title.startsWith(QStringLiteral("xCHM")) && window.Title.endsWith(": " + kHelpTitle);
    }));

    EXPECT_EQ(platform::RequestTopLevelWindowClose(kHelpTitle), platform::WindowCloseRequest::Sent);
    EXPECT_TRUE(WaitFor([&] { return !platform::WindowExists(kHelpTitle); }, kStartMs)) << "the viewer stayed open";
}

} // namespace
