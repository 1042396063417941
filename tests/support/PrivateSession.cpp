/*
 * Creates a temporary runtime folder readable only by its owner and a dbus-daemon listening on a
 * socket inside it. It starts services and runs tools with an environment that points at both.
 * Start sends a service's merged output into a log file in the folder and ties the service to the
 * test process; Log collects those files. The bus starts in the constructor and ends in the
 * destructor.
 */
#include "PrivateSession.h"

#include "ServerProcess.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>

namespace testsupport {
namespace {

constexpr int kStartTimeoutMs = 30000;
constexpr int kToolTimeoutMs = 30000;

} // namespace

PrivateSession::PrivateSession()
{
    // Owner-only permissions (0700), as a runtime folder requires.
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString bus = FilePath(QStringLiteral("bus"));
    // busRunning_ is true only if dbus-daemon started and its socket file appeared within the
    // limit; the check repeats every 20 ms.
    busRunning_ = Start(bus_, QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                         QStringLiteral("--address=unix:path=") + bus},
                        QStringLiteral("bus.log"), Environment(QProcessEnvironment::systemEnvironment()))
                  && WaitFor([&] { return QFile::exists(bus); }, kStartTimeoutMs, 20);
}

PrivateSession::~PrivateSession()
{
    EndServer(bus_);
}

QProcessEnvironment PrivateSession::Environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                QStringLiteral("unix:path=") + FilePath(QStringLiteral("bus")));
    return base;
}

bool PrivateSession::Start(QProcess& process, const QString& program, const QStringList& arguments, const QString& log,
                           const QProcessEnvironment& environment)
{
    process.setProcessEnvironment(environment);
    // Standard error is merged into standard output, so a single log file per service holds both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(FilePath(log));
    EndWithThisProcess(process);
    process.start(program, arguments);
    return process.waitForStarted(kStartTimeoutMs);
}

QString PrivateSession::Run(const QString& program, const QStringList& arguments,
                            const QProcessEnvironment& environment)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    // A tool still running after 30 s is killed and waited for. It then yields an empty string,
    // the same as a tool that printed nothing.
    if (!tool.waitForFinished(kToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QString PrivateSession::Log() const
{
    QString log;
    // Only *.log files are included, in entryList's name order, each after a line holding its name
    // and a colon.
    for (const QString& name : QDir(runtime_.path()).entryList({QStringLiteral("*.log")})) {
        QFile file(FilePath(name));
        if (file.open(QIODevice::ReadOnly))
            log += name + QStringLiteral(":\n") + QString::fromLocal8Bit(file.readAll());
    }
    return log;
}

} // namespace testsupport
