// Risk: on a desktop whose sound server takes the program's speech but never plays it, the real program cannot be
// ended; or, once the server is gone mid-phrase, it spins, wakes over and over, or falls silent without a word.
#include "PipeWireSession.h"
#include "ProgramProcess.h"
#include "SimUnit.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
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

// What the process has used: CPU time in clock ticks, and how often its
// threads were switched out, as each wait that ends and each preemption does.
struct Activity {
    qint64 ticks = 0;
    qint64 switches = 0;
};

// A number in a /proc file after `label`; for stat, the fields after the
// command's closing parenthesis, utime and stime being the 12th and 13th.
Activity ActivityOf(qint64 pid)
{
    Activity activity;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {-1, -1};
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    activity.ticks = fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.contains("ctxt_switches:"))
                activity.switches += line.split(':').last().trimmed().toLongLong();
        }
    }
    return activity;
}

// The real program, speaking to a sound server without an output.
class ProgramOnASilentSoundServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::HavePipeWire())
            return;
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

    // The unit has been found, its settings saved, and its greeting is on
    // the server, which holds it without playing it.
    void WaitUntilTheGreetingIsHeldUp()
    {
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(Settings()); }, kLimitMs)) << "the unit was never found";
        ASSERT_TRUE(
            WaitFor([&] { return session.PlaybackStreams().contains(QStringLiteral("PipeWire ALSA [Lumivane.exe]")); },
                    kLimitMs, 5))
            << "the greeting never reached the server: " << Errors().toStdString();
    }

    // What the program has printed on standard error so far.
    QString Errors()
    {
        QCoreApplication::processEvents(); // lets the process's output in
        errors += QString::fromLocal8Bit(program.readAllStandardError());
        return errors;
    }

    QString Settings() const { return programDir.filePath(QStringLiteral("Lumivane.ini")); }

    testsupport::PipeWireSession session;
    SimUnit unit;
    QTemporaryDir programDir;
    QProcess program;
    QString errors;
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

TEST_F(ProgramOnASilentSoundServer, GoneMidPhraseTheServerIsToldAndTheProgramIdlesAndStillEnds)
{
    // Stopped while the greeting holds the device open: the device holds a
    // phrase it cannot give for a second beyond its buffer.
    WaitUntilTheGreetingIsHeldUp();
    session.StopServer();

    // A window to measure in. A thread spinning in the sound library would
    // take much of a core even beside busy loops, and be switched out as
    // often as a thread that polls the device every few milliseconds; the
    // idle program polls the unit once a second.
    constexpr int kWindowMs = 3000;
    const Activity before = ActivityOf(program.processId());
    QThread::msleep(kWindowMs);
    const Activity after = ActivityOf(program.processId());
    ASSERT_GE(before.ticks, 0);
    EXPECT_LT(after.ticks - before.ticks, qint64(::sysconf(_SC_CLK_TCK)) * kWindowMs / 1000 / 4) << "ticks of CPU";
    EXPECT_LT(after.switches - before.switches, kWindowMs / 10) << "threads switched out";

    // The phrase cut short is told, with ALSA's reason, not a stall.
    ASSERT_TRUE(WaitFor([&] { return Errors().contains(QStringLiteral("lumivane.platform.speech:")); }, kLimitMs))
        << "the phrase cut short went untold";
    const QString told = Errors().section(QStringLiteral("lumivane.platform.speech: "), 1, 1).section(u'\n', 0, 0);
    EXPECT_TRUE(told.startsWith(QStringLiteral("The sound device ")) && told.contains(QStringLiteral("(ALSA: "))
                && !told.contains(QStringLiteral("stalls")))
        << Errors().toStdString();

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(kEndLimitMs)) << "the program did not end";
    EXPECT_EQ(program.exitCode(), 0);
}
