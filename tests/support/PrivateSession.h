#pragma once
// A desktop session of a test's own, as a login gives one: a runtime folder
// and a session D-Bus in it. The services a test starts in it (a sound
// server, an accessibility bus) run with the session's environment, write
// their output into logs in the folder, and end with the test process.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

class PrivateSession {
public:
    PrivateSession();
    ~PrivateSession();
    PrivateSession(const PrivateSession&) = delete;
    PrivateSession& operator=(const PrivateSession&) = delete;

    // True once the session bus is up; otherwise Log() says why.
    bool BusRunning() const { return busRunning_; }
    // A file of the runtime folder.
    QString FilePath(const QString& name) const { return runtime_.filePath(name); }
    // `base` with the session's runtime folder and bus.
    QProcessEnvironment Environment(QProcessEnvironment base) const;

    // Starts a service in `environment`, its output into the log `log`;
    // false when it did not start.
    bool Start(QProcess& process, const QString& program, const QStringList& arguments, const QString& log,
               const QProcessEnvironment& environment);
    // Runs a tool in `environment` and returns its standard output, or
    // nothing when it does not end in time.
    static QString Run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    // Every log of the session, each under its name.
    QString Log() const;

private:
    QTemporaryDir runtime_;
    QProcess bus_;
    bool busRunning_ = false;
};

} // namespace testsupport
