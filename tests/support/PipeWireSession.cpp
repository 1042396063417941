#include "PipeWireSession.h"

#include "ServerProcess.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>

namespace testsupport {
namespace {

constexpr int kStartTimeoutMs = 30000;
constexpr int kToolTimeoutMs = 10000;
const QString kOutputName = QStringLiteral("lumivane-test-output");

// What is missing for a session, or empty.
QString MissingParts()
{
    QStringList missing;
    for (const char* program : {"dbus-daemon", "pipewire", "wireplumber", "pw-cli", "pw-metadata"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            missing << QString::fromLatin1(program);
    }
    // ALSA's plugins lie in alsa-lib beside its own library.
    const QDir lib(QStringLiteral("/usr/lib"));
    const QStringList architectures = lib.entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs);
    if (std::none_of(architectures.begin(), architectures.end(), [&](const QString& architecture) {
            return lib.exists(architecture + QStringLiteral("/alsa-lib/libasound_module_pcm_pipewire.so"));
        }))
        missing << QStringLiteral("ALSA's pipewire plugin");
    return missing.join(QStringLiteral(", "));
}

} // namespace

bool HavePipeWire()
{
    static const QString missing = MissingParts();
    if (missing.isEmpty())
        return true;
    const std::string why = "PipeWire is missing: " + missing.toStdString() + " (scripts/test.sh installs it)";
    if (qEnvironmentVariableIsSet("LUMIVANE_REQUIRE_PIPEWIRE"))
        [&] { FAIL() << why; }();
    else
        [&] { GTEST_SKIP() << why; }();
    return false;
}

PipeWireSession::PipeWireSession()
{
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile alsa(runtime_.filePath(QStringLiteral("alsa.conf")));
    if (!alsa.open(QIODevice::WriteOnly)
        || alsa.write("pcm.!default { type pipewire }\nctl.!default { type pipewire }\n") < 0)
        return;
    alsa.close();
    const QString bus = runtime_.filePath(QStringLiteral("bus"));
    if (!Start(bus_, QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                QStringLiteral("--address=unix:path=") + bus},
               QStringLiteral("bus.log"))
        || !WaitFor([&] { return QFile::exists(bus); }, kStartTimeoutMs, 20))
        return;
    if (!Start(server_, QStringLiteral("pipewire"), {}, QStringLiteral("pipewire.log"))
        || !WaitFor([&] { return QFile::exists(runtime_.filePath(QStringLiteral("pipewire-0"))); }, kStartTimeoutMs,
                    20))
        return;
    // Streams are linked, and outputs made the default, by the session manager.
    running_ = Start(sessionManager_, QStringLiteral("wireplumber"), {}, QStringLiteral("wireplumber.log"))
               && WaitFor(
                   [&] {
                       return Run(QStringLiteral("pw-cli"), {QStringLiteral("ls"), QStringLiteral("Client")})
                           .contains(QStringLiteral("\"WirePlumber\""));
                   },
                   kStartTimeoutMs, 50);
}

PipeWireSession::~PipeWireSession()
{
    StopServer();
    EndServer(bus_);
}

bool PipeWireSession::Start(QProcess& process, const QString& program, const QStringList& arguments, const QString& log)
{
    process.setProcessEnvironment(Environment(QProcessEnvironment::systemEnvironment()));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(runtime_.filePath(log));
    EndWithThisProcess(process);
    process.start(program, arguments);
    return process.waitForStarted(kStartTimeoutMs);
}

QString PipeWireSession::Log() const
{
    QString log;
    for (const QString& name : QDir(runtime_.path()).entryList({QStringLiteral("*.log")})) {
        QFile file(runtime_.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            log += name + QStringLiteral(":\n") + QString::fromLocal8Bit(file.readAll());
    }
    return log;
}

QProcessEnvironment PipeWireSession::Environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                QStringLiteral("unix:path=") + runtime_.filePath(QStringLiteral("bus")));
    base.insert(QStringLiteral("ALSA_CONFIG_PATH"), runtime_.filePath(QStringLiteral("alsa.conf")));
    for (const char* name : {"PIPEWIRE_RUNTIME_DIR", "PIPEWIRE_REMOTE", "PULSE_SERVER"})
        base.remove(QString::fromLatin1(name));
    return base;
}

void PipeWireSession::EnterHere() const
{
    const QProcessEnvironment here = Environment(QProcessEnvironment::systemEnvironment());
    for (const char* name : {"XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "ALSA_CONFIG_PATH"})
        qputenv(name, here.value(QString::fromLatin1(name)).toLocal8Bit());
    for (const char* name : {"PIPEWIRE_RUNTIME_DIR", "PIPEWIRE_REMOTE", "PULSE_SERVER"})
        qunsetenv(name);
}

bool PipeWireSession::AddPlayingOutput()
{
    Run(QStringLiteral("pw-cli"),
        {QStringLiteral("create-node"), QStringLiteral("adapter"),
         QStringLiteral("{ factory.name=support.null-audio-sink node.name=%1 media.class=Audio/Sink "
                        "object.linger=1 audio.position=[FL FR] }")
             .arg(kOutputName)});
    return WaitFor(
        [&] {
            return Run(QStringLiteral("pw-metadata"), {QStringLiteral("0"), QStringLiteral("default.audio.sink")})
                .contains(kOutputName);
        },
        kStartTimeoutMs, 50);
}

QStringList PipeWireSession::PlaybackStreams() const
{
    // pw-cli lists each node as an "id" line and its properties below it.
    QStringList streams;
    QString application;
    bool playback = false;
    const auto endNode = [&] {
        if (playback)
            streams << application;
        application.clear();
        playback = false;
    };
    for (const QString& line :
         Run(QStringLiteral("pw-cli"), {QStringLiteral("ls"), QStringLiteral("Node")}).split(u'\n')) {
        const QString text = line.trimmed();
        if (text.startsWith(QStringLiteral("id ")))
            endNode();
        else if (text.startsWith(QStringLiteral("application.name = ")))
            application = text.section(u'"', 1, 1);
        else if (text == QStringLiteral("media.class = \"Stream/Output/Audio\""))
            playback = true;
    }
    endNode();
    return streams;
}

void PipeWireSession::StopServer()
{
    EndServer(sessionManager_);
    EndServer(server_);
}

QString PipeWireSession::Run(const QString& program, const QStringList& arguments) const
{
    QProcess tool;
    tool.setProcessEnvironment(Environment(QProcessEnvironment::systemEnvironment()));
    tool.start(program, arguments);
    if (!tool.waitForFinished(kToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

} // namespace testsupport
