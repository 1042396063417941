/*
 * Runs a private AT-SPI accessibility bus for a test and reaches programs on it through a Python
 * client. The constructor starts the bus launcher inside a PrivateSession and waits for its
 * socket. Every later process gets Environment(), which points at that session: gdbus, a one-shot
 * client or a watching client. Read and Press run the client once and parse its JSON reply, while
 * StartWatching leaves a client running whose output lines a Watch collects. The free functions
 * search the JSON trees that Read returns.
 */
#include "AccessibilityBus.h"

#include "ServerProcess.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace testsupport {
namespace {

constexpr int kStartTimeoutMs = 30000;
constexpr int kClientTimeoutMs = 30000;
const QString kReaderPython = QStringLiteral("/usr/bin/python3");

QString ClientScript()
{
    // The script path comes from LUMIVANE_SOURCE_DIR; with that unset the path starts at "/tests".
    return qEnvironmentVariable("LUMIVANE_SOURCE_DIR") + QStringLiteral("/tests/support/atspi_client.py");
}

} // namespace

AccessibilityBus::AccessibilityBus()
{
    // The launcher starts the accessibility bus and names it on the session bus.
    running_ = session_.BusRunning()
               && session_.Start(launcher_, QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                                 {QStringLiteral("--launch-immediately")}, QStringLiteral("launcher.log"),
                                 Environment(QProcessEnvironment::systemEnvironment()))
               && WaitFor(
                   [&] {
                       // Its socket, which only a listing of system files shows.
                       return !QDir(session_.FilePath(QStringLiteral("at-spi")))
                                   .entryList(QDir::System | QDir::NoDotAndDotDot)
                                   .isEmpty();
                   },
                   kStartTimeoutMs, 20);
}

AccessibilityBus::~AccessibilityBus()
{
    Stop();
}

QProcessEnvironment AccessibilityBus::Environment(QProcessEnvironment base) const
{
    base = session_.Environment(base);
    // An inherited bus address would send programs to the test runner's own accessibility bus
    // instead of the one this session's bus names.
    base.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    // Without this removal Qt programs would turn accessibility on by themselves, so the switch
    // made by SwitchScreenReaderOn would not be what turns it on.
    base.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    return base;
}

bool AccessibilityBus::SwitchScreenReaderOn() const
{
    QProcess gdbus;
    gdbus.setProcessEnvironment(Environment(QProcessEnvironment::systemEnvironment()));
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                 QStringLiteral("org.a11y.Bus"), QStringLiteral("--object-path"), QStringLiteral("/org/a11y/bus"),
                 QStringLiteral("--method"), QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                 QStringLiteral("org.a11y.Status"), QStringLiteral("ScreenReaderEnabled"), QStringLiteral("<true>")});
    // Success needs gdbus to end within 30 s, normally, with code 0; a timeout or a crash gives
    // false.
    return gdbus.waitForFinished(kClientTimeoutMs) && gdbus.exitStatus() == QProcess::NormalExit
           && gdbus.exitCode() == 0;
}

void AccessibilityBus::Stop()
{
    EndServer(launcher_);
}

QString AccessibilityBus::RunClient(const QStringList& arguments) const
{
    return PrivateSession::Run(kReaderPython, QStringList{ClientScript()} + arguments,
                               Environment(QProcessEnvironment::systemEnvironment()));
}

QJsonObject AccessibilityBus::Read(const QString& application) const
{
    // Output that is not a JSON object gives an empty object, the same result as an application
    // that is not on the bus.
    return QJsonDocument::fromJson(RunClient({QStringLiteral("tree"), application}).toUtf8()).object();
}

bool AccessibilityBus::Press(const QString& application, const QString& role, const QString& name) const
{
    // True only when the client's reply has a "pressed" key; unparsable output counts as not
    // pressed.
    return QJsonDocument::fromJson(RunClient({QStringLiteral("press"), application, role, name}).toUtf8())
        .object()
        .contains(QStringLiteral("pressed"));
}

std::unique_ptr<AccessibilityBus::Watch> AccessibilityBus::StartWatching(const QString& application, int seconds) const
{
    auto watch = std::make_unique<Watch>();
    watch->process.setProcessEnvironment(Environment(QProcessEnvironment::systemEnvironment()));
    EndWithThisProcess(watch->process);
    // The client is started but not waited for; callers use Started() before relying on its
    // events.
    watch->process.start(kReaderPython,
                         {ClientScript(), QStringLiteral("watch"), application, QString::number(seconds)});
    return watch;
}

AccessibilityBus::Watch::~Watch()
{
    EndServer(process);
}

void AccessibilityBus::Watch::Take()
{
    // Lets QProcess move data from its pipe into its buffer, so canReadLine sees lines that
    // arrived while no event loop ran.
    QCoreApplication::processEvents();
    while (process.canReadLine()) {
        const QJsonObject line = QJsonDocument::fromJson(process.readLine()).object();
        // The client's "watching" line only marks that it listens and is not kept as an event;
        // blank or unparsable lines are dropped, and a partial line stays buffered until its end
        // arrives.
        if (line.contains(QStringLiteral("watching")))
            started_ = true;
        else if (!line.isEmpty())
            events_ << line;
    }
}

bool AccessibilityBus::Watch::Started()
{
    return WaitFor(
        [&] {
            // Waiting up to 20 ms for output on each try keeps the loop from spinning while the
            // client starts.
            process.waitForReadyRead(20);
            Take();
            return started_;
        },
        kStartTimeoutMs);
}

QList<QJsonObject> AccessibilityBus::Watch::Events()
{
    // The list only grows; reading it removes nothing.
    Take();
    return events_;
}

QList<QJsonObject> FindAccessible(const QJsonObject& tree, const QString& role, const std::optional<QString>& name)
{
    QList<QJsonObject> found;
    // A node is added before its children, so results come depth-first in pre-order; without a
    // name, any object of the role matches.
    if (tree.value(QStringLiteral("role")).toString() == role
        && (!name || tree.value(QStringLiteral("name")).toString() == *name))
        found << tree;
    for (const QJsonValue child : tree.value(QStringLiteral("children")).toArray())
        found << FindAccessible(child.toObject(), role, name);
    return found;
}

bool HasState(const QJsonObject& object, const QString& state)
{
    // A missing "states" key gives an empty array, so the answer is false.
    return object.value(QStringLiteral("states")).toArray().contains(state);
}

std::optional<QJsonObject> FocusedAccessible(const QJsonObject& tree)
{
    // A focused parent is returned before any focused descendant.
    if (HasState(tree, QStringLiteral("focused")))
        return tree;
    for (const QJsonValue child : tree.value(QStringLiteral("children")).toArray()) {
        if (std::optional<QJsonObject> found = FocusedAccessible(child.toObject()))
            return found;
    }
    return std::nullopt;
}

} // namespace testsupport
