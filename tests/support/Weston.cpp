/*
 * Starts a private weston with XWayland, either headless or inside a nested Xvfb, and waits until
 * its log names the X display. Its runtime folder holds the config, the Wayland socket and the
 * log, which Log reads back. SessionEnvironment points clients at that folder and at both
 * displays, and Screenshot runs weston-screenshooter in that same environment. IsRunning rests on
 * xDisplay_, which the constructor keeps only when weston is still running, has announced XWayland
 * and has made its socket.
 */
#include "Weston.h"

#include "ServerProcess.h"
#include "WaitFor.h"
#include "XServer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace testsupport {
namespace {

constexpr int kStartTimeoutMs = 30000;
constexpr int kEndTimeoutMs = 5000;
constexpr int kScreenshotTimeoutMs = 30000;
// Name of the Wayland socket; weston creates it inside the runtime folder, where the constructor
// checks for it.
const QString kSocket = QStringLiteral("lumivane-test");

} // namespace

Weston::Weston(QSize screen, WestonBackend backend)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    // Weston sees none of the host session's displays; the nested backend gets its own DISPLAY
    // back below.
    for (const char* name : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    QString backendModule = QStringLiteral("headless-backend.so");
    if (backend == WestonBackend::Nested) {
        nestedIn_ = std::make_unique<XServer>(screen);
        // Returning here leaves xDisplay_ empty, so IsRunning reports false; the same holds for
        // each early return below.
        if (!nestedIn_->IsRunning())
            return;
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(nestedIn_->DisplayName()));
        backendModule = QStringLiteral("x11-backend.so");
    }
    const QString config = runtime_.filePath(QStringLiteral("weston.ini"));
    QFile configFile(config);
    if (!configFile.open(QIODevice::WriteOnly))
        return;
    // The colour is written as eight lowercase hex digits including alpha, e.g. 0xFF3070C0 becomes
    // background-color=0xff3070c0.
    configFile.write(QStringLiteral("[shell]\nbackground-color=0x%1\npanel-position=none\n")
                         .arg(kWestonDesktopColour, 8, 16, QLatin1Char('0'))
                         .toLatin1());
    configFile.close();
    weston_.setProcessEnvironment(environment);
    weston_.setStandardOutputFile(QProcess::nullDevice());
    weston_.setStandardErrorFile(QProcess::nullDevice());
    // XWayland ends with weston (it runs with -terminate).
    EndWithThisProcess(weston_);
    weston_.start(QStringLiteral("weston"),
                  {QStringLiteral("--backend=") + backendModule, QStringLiteral("--use-pixman"),
                   QStringLiteral("--xwayland"), QStringLiteral("--debug"), QStringLiteral("--config=") + config,
                   QStringLiteral("--socket=") + kSocket, QStringLiteral("--log=") + runtime_.filePath("weston.log"),
                   QStringLiteral("--width=%1").arg(screen.width()),
                   QStringLiteral("--height=%1").arg(screen.height())});
    if (!weston_.waitForStarted(kStartTimeoutMs))
        return;
    // The X11 socket is the last thing weston sets up before its shell.
    const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
    // waitForFinished(0) polls without blocking, so a weston that exits early ends the wait
    // instead of running out the full 30 s.
    const auto ended = [this] { return weston_.waitForFinished(0); };
    WaitFor(
        [&] {
            const QRegularExpressionMatch match = listening.match(Log());
            if (match.hasMatch())
                xDisplay_ = match.captured(1).toLatin1();
            return match.hasMatch() || ended();
        },
        kStartTimeoutMs, 50);
    // A matching log line is not enough on its own: weston must still be running and its Wayland
    // socket must exist, or IsRunning is false.
    if (ended() || !QFile::exists(runtime_.filePath(kSocket)))
        xDisplay_.clear();
}

Weston::~Weston()
{
    EndServer(weston_, kEndTimeoutMs);
    // The nested X server goes after weston, its client, and before the runtime folder member is
    // destroyed.
    nestedIn_.reset();
}

QString Weston::Log() const
{
    QFile log(runtime_.filePath(QStringLiteral("weston.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

QProcessEnvironment Weston::SessionEnvironment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    base.insert(QStringLiteral("WAYLAND_DISPLAY"), kSocket);
    base.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    base.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(xDisplay_));
    // Dropping these lets Qt and GTK choose their platform from the session variables set above.
    for (const char* name : {"QT_QPA_PLATFORM", "GDK_BACKEND"})
        base.remove(QString::fromLatin1(name));
    return base;
}

QImage Weston::Screenshot() const
{
    // The screenshooter saves into its working folder under a name of the
    // time, so each shot gets an empty folder of its own.
    QTemporaryDir shots;
    QProcess shooter;
    shooter.setWorkingDirectory(shots.path());
    shooter.setProcessEnvironment(SessionEnvironment(QProcessEnvironment::systemEnvironment()));
    shooter.setProcessChannelMode(QProcess::ForwardedChannels);
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    // A timeout, a crash or a non-zero exit each give a null image.
    if (!shooter.waitForFinished(kScreenshotTimeoutMs) || shooter.exitStatus() != QProcess::NormalExit
        || shooter.exitCode() != 0)
        return QImage();
    const QStringList saved = QDir(shots.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    // Anything but exactly one PNG in the fresh folder counts as failure.
    if (saved.size() != 1)
        return QImage();
    return QImage(shots.filePath(saved.first())).convertToFormat(QImage::Format_RGB32);
}

} // namespace testsupport
