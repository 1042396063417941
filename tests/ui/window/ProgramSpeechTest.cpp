// Risk: on a desktop whose sound server takes the program's speech but never plays it, the real program cannot be
// ended, or spins once the server is gone.
#include "PipeWireSession.h"
#include "ProgramProcess.h"
#include "SimUnit.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

using testsupport::WaitFor;

namespace {

constexpr int kLimitMs = 30000;
// A program that has not ended this long after SIGTERM never will.
constexpr int kEndLimitMs = 20000;

// The CPU time the process has used, in clock ticks.
qint64 CpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command's closing parenthesis: utime and stime
    // are the 12th and 13th of them.
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// The real program, speaking to a sound server without an output.
class ProgramOnASilentSoundServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.IsRunning()) << session.Log().toStdString();
        unit.InitPlugged({"--battery", "3.6"});
        ASSERT_TRUE(SimUnit::CopyProgram(programDir.path()));
        ASSERT_TRUE(
            StartHeadless(program, programDir.path(), session.Environment(QProcessEnvironment::systemEnvironment())));
    }
    void TearDown() override
    {
        program.kill();
        program.waitForFinished();
    }

    // The unit has been found, its settings saved, and its greeting has
    // reached the server, which does not play it.
    void WaitUntilTheGreetingIsHeldUp()
    {
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(Settings()); }, kLimitMs)) << "the unit was never found";
        QByteArray errors;
        ASSERT_TRUE(WaitFor(
            [&] {
                QCoreApplication::processEvents(); // lets the process's output in
                errors += program.readAllStandardError();
                return errors.contains("takes no samples")
                       || session.PlaybackStreams().contains(QStringLiteral("PipeWire ALSA [Lumivane.exe]"));
            },
            kLimitMs, 20))
            << "the greeting never reached the server";
    }

    QString Settings() const { return programDir.filePath(QStringLiteral("Lumivane.ini")); }

    testsupport::PipeWireSession session;
    SimUnit unit;
    QTemporaryDir programDir;
    QProcess program;
};

} // namespace

TEST_F(ProgramOnASilentSoundServer, EndsOnSigtermWithItsPlaceSaved)
{
    WaitUntilTheGreetingIsHeldUp();
    ASSERT_TRUE(QFile::remove(Settings()));

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(kEndLimitMs)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    QFile settings(Settings());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << "nothing was saved at the end";
    const QByteArray saved = settings.readAll();
    EXPECT_TRUE(saved.contains(" Top ") && saved.contains(" Left ")) << saved.toStdString();
}

TEST_F(ProgramOnASilentSoundServer, IdlesOnceTheServerStopsAndStillEnds)
{
    WaitUntilTheGreetingIsHeldUp();
    session.StopServer();

    // A window to measure in: a thread spinning in the sound library would
    // take most of a core of it, even on a loaded machine; the idle program
    // polls the unit once a second.
    constexpr int kWindowMs = 3000;
    const qint64 before = CpuTicks(program.processId());
    QThread::msleep(kWindowMs);
    const qint64 used = CpuTicks(program.processId()) - before;
    ASSERT_GE(before, 0);
    EXPECT_LT(used, qint64(::sysconf(_SC_CLK_TCK)) * kWindowMs / 1000 / 4) << "ticks of CPU";

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(kEndLimitMs)) << "the program did not end";
    EXPECT_EQ(program.exitCode(), 0);
}
