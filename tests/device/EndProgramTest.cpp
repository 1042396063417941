// Risk: after the message for a missing library the program carries on (or
// crashes, or exits as if all were well) instead of ending at once.
#include "DeviceTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

struct ProbeRun {
    int exitCode = -1;
    QString output;
};

ProbeRun RunProbe(const QString& driverFolder, const QString& wrapper)
{
    QProcess probe;
    probe.start(QStringLiteral(LUMIVANE_END_PROGRAM_PROBE), {driverFolder, wrapper});
    EXPECT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    return {probe.exitCode(), QString::fromLocal8Bit(probe.readAllStandardOutput())};
}

TEST(EndProgram, MissingLibraryEndsTheRunningProgramAfterTheMessage)
{
    SimUnit unit;
    QTemporaryDir empty;
    const ProbeRun run = RunProbe(empty.path(), "GetDllVersion");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "message: File 'Lumivane.dll' is missing!\n");
}

TEST(EndProgram, MissingGpsCommandLetsTheProgramGoOn)
{
    SimUnit unit;
    unit.InitPlugged();
    const ProbeRun run = RunProbe(SimUnit::WithoutKillGpsFolder(), "KillGPS");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains("'vaneDriverKillGPS'"));
    EXPECT_TRUE(run.output.endsWith("returned\n"));
}

} // namespace
