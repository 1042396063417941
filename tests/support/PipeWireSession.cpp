/*
 * Starts a PipeWire server and its session manager inside a PrivateSession and queries them with
 * pw-cli and pw-metadata. The constructor writes an ALSA configuration that sends the default pcm
 * and ctl to pipewire, starts pipewire and waits for its socket, then starts wireplumber and waits
 * until it appears as a client; running_ becomes true only if every step succeeds. Every program
 * started and every tool run gets the environment from Environment, which removes variables that
 * could point it at another PipeWire or Pulse server. HavePipeWire checks the machine only once
 * per process.
 */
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

// Both waits in the constructor and the wait in AddPlayingOutput give up after this many
// milliseconds.
constexpr int kStartTimeoutMs = 30000;
// The node.name of the null sink AddPlayingOutput creates, and the text it then looks for in the
// default.audio.sink metadata.
const QString kOutputName = QStringLiteral("lumivane-test-output");

// What is missing for a session, or empty.
QString MissingParts()
{
    // Gives, for example, "pw-cli, ALSA's pipewire plugin" when only those two are absent, and an
    // empty string when everything is found.
    QStringList missing;
    for (const char* program : {"dbus-daemon", "pipewire", "wireplumber", "pw-cli", "pw-metadata"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            missing << QString::fromLatin1(program);
    }
    // ALSA's plugins lie in alsa-lib beside its own library.
    const QDir lib(QStringLiteral("/usr/lib"));
    // Directories such as x86_64-linux-gnu; the plugin counts as present if any one of them holds
    // it.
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
    // Computed on the first call only, so anything installed later in the same run is not noticed.
    static const QString missing = MissingParts();
    if (missing.isEmpty())
        return true;
    const std::string why = "PipeWire is missing: " + missing.toStdString() + " (scripts/test.sh installs it)";
    // FAIL and GTEST_SKIP may only be used in a function returning void, so each runs inside a
    // lambda; they mark the current test, and the caller still has to return on false.
    if (qEnvironmentVariableIsSet("LUMIVANE_REQUIRE_PIPEWIRE"))
        [&] { FAIL() << why; }();
    else
        [&] { GTEST_SKIP() << why; }();
    return false;
}

PipeWireSession::PipeWireSession()
{
    // The configuration lives in the runtime folder, where Environment points ALSA_CONFIG_PATH.
    // Any failure here returns early and leaves running_ false.
    QFile alsa(session_.FilePath(QStringLiteral("alsa.conf")));
    if (!session_.BusRunning() || !alsa.open(QIODevice::WriteOnly)
        || alsa.write("pcm.!default { type pipewire }\nctl.!default { type pipewire }\n") < 0)
        return;
    alsa.close();
    // The pipewire-0 socket appearing in the runtime folder is taken as the server being ready;
    // the check repeats every 20 ms.
    if (!Start(server_, QStringLiteral("pipewire"), QStringLiteral("pipewire.log"))
        || !WaitFor([&] { return QFile::exists(session_.FilePath(QStringLiteral("pipewire-0"))); }, kStartTimeoutMs,
                    20))
        return;
    // Streams are linked, and outputs made the default, by the session manager.
    running_ = Start(sessionManager_, QStringLiteral("wireplumber"), QStringLiteral("wireplumber.log"))
               && WaitFor(
                   [&] {
                       // WirePlumber counts as up once pw-cli lists a client whose properties
                       // contain "WirePlumber" in quotes; the check repeats every 50 ms.
                       return Run(QStringLiteral("pw-cli"), {QStringLiteral("ls"), QStringLiteral("Client")})
                           .contains(QStringLiteral("\"WirePlumber\""));
                   },
                   kStartTimeoutMs, 50);
}

// The members are destroyed after this body in reverse order, so session_ and its bus end last,
// after both servers.
PipeWireSession::~PipeWireSession()
{
    StopServer();
}

bool PipeWireSession::Start(QProcess& process, const QString& program, const QString& log)
{
    // Starts the program with no arguments, its output going to `log` in the runtime folder.
    return session_.Start(process, program, {}, log, Environment(QProcessEnvironment::systemEnvironment()));
}

QProcessEnvironment PipeWireSession::Environment(QProcessEnvironment base) const
{
    base = session_.Environment(base);
    base.insert(QStringLiteral("ALSA_CONFIG_PATH"), session_.FilePath(QStringLiteral("alsa.conf")));
    // Removed so that a client cannot follow the caller's runtime folder or remote instead of the
    // session's own.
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
    // The output of create-node is not checked; success is judged only by the sink becoming the
    // default. object.linger=1 keeps the node after pw-cli disconnects.
    Run(QStringLiteral("pw-cli"),
        {QStringLiteral("create-node"), QStringLiteral("adapter"),
         QStringLiteral("{ factory.name=support.null-audio-sink node.name=%1 media.class=Audio/Sink "
                        "object.linger=1 audio.position=[FL FR] }")
             .arg(kOutputName)});
    // WirePlumber chooses the default sink; the wait ends once pw-metadata's default.audio.sink
    // mentions kOutputName.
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
    // Runs at each "id " line and once after the last line. It records the previous node's
    // application if that node was a playback stream, then resets. The first call adds nothing
    // because playback starts false. A playback node without application.name adds an empty
    // string.
    const auto endNode = [&] {
        if (playback)
            streams << application;
        application.clear();
        playback = false;
    };
    for (const QString& line :
         Run(QStringLiteral("pw-cli"), {QStringLiteral("ls"), QStringLiteral("Node")}).split(u'\n')) {
        const QString text = line.trimmed();
        // Example: "id 42, type ...", then "application.name = "foo"", then "media.class =
        // "Stream/Output/Audio"", then the next "id" line appends "foo". section(u'"', 1, 1) takes
        // the text between the first and second quotes.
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
    // The session manager ends first, then the server it talks to.
    EndServer(sessionManager_);
    EndServer(server_);
}

QString PipeWireSession::Run(const QString& program, const QStringList& arguments) const
{
    // Each query runs in the session's environment, so pw-cli reaches this server and not the
    // machine's.
    return PrivateSession::Run(program, arguments, Environment(QProcessEnvironment::systemEnvironment()));
}

} // namespace testsupport
