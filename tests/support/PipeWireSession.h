#pragma once
// A sound server of a test's own, as a desktop without a sound card has it:
// PipeWire and its session manager (WirePlumber) on a private D-Bus, in a
// runtime folder of their own. With no output, the server takes a stream and
// never plays it, until the test adds an output that plays in real time.
// ALSA reaches it through a configuration of the session's own, whatever the
// machine's says. It ends with the test process.
//
// The machine needs PipeWire's programs and its ALSA plugin, which
// scripts/test.sh installs; a test that needs them asks HavePipeWire() first.

#include "PrivateSession.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

// True where PipeWire's programs and ALSA plugin are installed. Elsewhere it
// skips the running test, saying what is missing, or fails it where
// LUMIVANE_REQUIRE_PIPEWIRE is set (as in CI, which must run these tests);
// the caller returns at once.
bool HavePipeWire();

class PipeWireSession {
public:
    PipeWireSession();
    ~PipeWireSession();
    PipeWireSession(const PipeWireSession&) = delete;
    PipeWireSession& operator=(const PipeWireSession&) = delete;

    // True once the server and its session manager are up; otherwise Log()
    // says why.
    bool IsRunning() const { return running_; }
    QString Log() const { return session_.Log(); }

    // `base` with the session's runtime folder, bus and ALSA configuration.
    QProcessEnvironment Environment(QProcessEnvironment base) const;
    // The same for this process, before it first plays a sound.
    void EnterHere() const;

    // Adds an output that plays in real time (a null sink) and waits until
    // it is the default one.
    bool AddPlayingOutput();
    // The applications whose playback streams the server holds now.
    QStringList PlaybackStreams() const;
    // Stops the server and its session manager, as a log-out or a restart
    // of PipeWire does.
    void StopServer();

private:
    QString Run(const QString& program, const QStringList& arguments) const;
    bool Start(QProcess& process, const QString& program, const QString& log);

    PrivateSession session_;
    QProcess server_;
    QProcess sessionManager_;
    bool running_ = false;
};

} // namespace testsupport
