// Risk: the run command asks apt for what only the tests use, PipeWire's ALSA plugin among it, which reroutes the
// sound of every program on the machine; or the test command (and so CI) misses the sound server.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QStringList kTestsOnly = {"pipewire",     "pipewire-alsa", "wireplumber",  "pipewire-pulse",
                                "clang-format", "clang",         "i3-wm",        "openbox",
                                "weston",       "libgtest-dev",  "libgmock-dev", "libbenchmark-dev"};
const QStringList kSoundServer = {"pipewire", "pipewire-alsa", "wireplumber", "dbus-daemon"};

void WriteProgram(const QDir& dir, const QString& name, const QByteArray& script)
{
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + script);
    file.close();
    ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}

// Runs one of the tree's scripts as on a machine where dpkg-query finds every
// package missing (or, with `installed`, every package there), with an
// apt-get that only records what it is asked, and a cmake and clang-format
// that fail, which ends the script after its install step. The packages
// apt-get was asked to install.
QStringList AskedToInstall(const QString& script, const QString& windowManager = {}, bool installed = false)
{
    QTemporaryDir dir;
    const QDir bin(dir.filePath(QStringLiteral("bin")));
    EXPECT_TRUE(bin.mkpath(QStringLiteral(".")));
    const QString asked = dir.filePath(QStringLiteral("apt-get.log"));
    WriteProgram(bin, QStringLiteral("dpkg-query"), installed ? "echo 'install ok installed'\n" : "exit 1\n");
    WriteProgram(bin, QStringLiteral("apt-get"), "echo \"$*\" >> '" + QFile::encodeName(asked) + "'\n");
    WriteProgram(bin, QStringLiteral("sudo"), "exec \"$@\"\n");
    WriteProgram(bin, QStringLiteral("xdg-mime"), "");
    WriteProgram(bin, QStringLiteral("cmake"), "exit 1\n");
    WriteProgram(bin, QStringLiteral("clang-format"), "exit 1\n");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), bin.path() + u':' + environment.value(QStringLiteral("PATH")));
    // The help viewer's choice goes into a home of the test's own.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        environment.insert(QString::fromLatin1(name), dir.path());
    environment.remove(QStringLiteral("LUMIVANE_WINDOW_MANAGER"));
    if (!windowManager.isEmpty())
        environment.insert(QStringLiteral("LUMIVANE_WINDOW_MANAGER"), windowManager);
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(QStringLiteral("bash"),
              {qEnvironmentVariable("LUMIVANE_SOURCE_DIR") + QStringLiteral("/scripts/") + script});
    EXPECT_TRUE(run.waitForFinished(60000));
    EXPECT_NE(run.exitCode(), 0) << "the script went past its install step";

    QFile log(asked);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    for (const QString& call : QString::fromLocal8Bit(log.readAll()).split(u'\n')) {
        if (call.startsWith(QStringLiteral("install ")))
            return call.split(u' ').filter(QRegularExpression(QStringLiteral("^[a-z0-9]")));
    }
    return {};
}

} // namespace

TEST(InstallStep, TheRunCommandAsksForWhatTheProgramNeedsAndNothingOnlyTheTestsUse)
{
    const QStringList run = AskedToInstall(QStringLiteral("run.sh"));
    for (const char* needed :
         {"qt6-base-dev", "libespeak-ng-dev", "libasound2-dev", "xvfb", "xdotool", "xchm", "python3"})
        EXPECT_TRUE(run.contains(QString::fromLatin1(needed))) << needed;
    for (const QString& testsOnly : kTestsOnly)
        EXPECT_FALSE(run.contains(testsOnly)) << testsOnly.toStdString();

    // The window manager it is asked to start on its virtual display.
    EXPECT_TRUE(
        AskedToInstall(QStringLiteral("run.sh"), QStringLiteral("openbox")).contains(QStringLiteral("openbox")));
    // A machine that has everything is asked for nothing.
    EXPECT_TRUE(AskedToInstall(QStringLiteral("run.sh"), {}, true).isEmpty());
}

TEST(InstallStep, TheTestCommandAsksForEverythingTheRunCommandDoesAndTheSoundServer)
{
    const QStringList run = AskedToInstall(QStringLiteral("run.sh"));
    const QStringList test = AskedToInstall(QStringLiteral("test.sh"));
    for (const QString& package : run + kSoundServer + QStringList{"libgtest-dev", "clang-format", "i3-wm"})
        EXPECT_TRUE(test.contains(package)) << package.toStdString();
}
