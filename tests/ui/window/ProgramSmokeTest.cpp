// Risk: the real program does not come up, never polls the unit, does not
// end cleanly when the session asks it to, lets the sound library print on
// its own, maps libcurl and espeak-ng (some forty libraries) before it needs
// them, or fails obscurely without an X server.
#include "ProgramProcess.h"
#include "SimUnit.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using testsupport::WaitFor;

namespace {

// Starts the program from `folder` headless, on a machine whose sound card
// and sound server are missing whatever this one has; its errors are kept.
// ALSA reads a configuration of the test's own, whose default device is a
// card that does not exist: the machine's own may route the default device
// to a sound server (pipewire-alsa does), which fails without a word.
bool StartProgram(QProcess& program, const QString& folder)
{
    const QString alsaConfig = folder + QStringLiteral("/no-sound-card.conf");
    QFile config(alsaConfig);
    if (!config.open(QIODevice::WriteOnly)
        || config.write("pcm.!default { type hw card NoSuchCard }\nctl.!default { type hw card NoSuchCard }\n") < 0)
        return false;
    config.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ALSA_CONFIG_PATH"), alsaConfig);
    return StartHeadless(program, folder, environment);
}

QString MappedFiles(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
}

} // namespace

TEST(ProgramSmoke, RunsPollsAConnectedUnitAndEndsCleanlyWhenAskedTo)
{
    // The unit found is greeted by voice, which no sound device takes here.
    SimUnit unit;
    unit.InitPlugged({"--serial", "77", "--battery", "3.6"});
    QTemporaryDir programDir;
    ASSERT_TRUE(SimUnit::CopyProgram(programDir.path()));
    const QString settings = programDir.filePath(QStringLiteral("Lumivane.ini"));

    QProcess program;
    ASSERT_TRUE(StartProgram(program, programDir.path()));

    // Start-up takes three seconds, the first poll one more; finding the unit
    // saves the settings.
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(settings); }, 30000)) << "the unit was never found";
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_TRUE(unit.Log().contains(QStringLiteral("getBatteryLevel -> 0")));
    QByteArray errors;
    EXPECT_TRUE(WaitFor(
        [&] {
            QCoreApplication::processEvents(); // lets the process's output in
            errors += program.readAllStandardError();
            return errors.contains("lumivane.platform.speech");
        },
        30000));

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(unit.Status().value(QStringLiteral("link_open")).toBool());
    // The sound library's own lines make one warning that names the cause.
    errors += program.readAllStandardError();
    const QStringList speech = QString::fromLocal8Bit(errors).split(u'\n').filter(QStringLiteral("speech"));
    EXPECT_EQ(speech, QStringList{"lumivane.platform.speech: No sound device could be opened (ALSA: Cannot get card "
                                  "index for NoSuchCard); the phrases go unheard"});
    EXPECT_FALSE(errors.contains("ALSA lib")) << errors.toStdString();
}

TEST(ProgramSmoke, LoadsNeitherHttpNorSpeechUntilTheyAreUsed)
{
    SimUnit unit;
    unit.InitPlugged({"--battery", "3.6"});
    QTemporaryDir programDir;
    ASSERT_TRUE(SimUnit::CopyProgram(programDir.path()));
    // Silent: no phrase is ever spoken, and no update is checked.
    QFile settings(programDir.filePath(QStringLiteral("Lumivane.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[LUMIVANE]\r\nSoundLevel=0\r\n");
    settings.close();

    QProcess program;
    ASSERT_TRUE(StartProgram(program, programDir.path()));

    // Found the unit, said nothing: the window is up and polling.
    EXPECT_TRUE(WaitFor([&] { return unit.Log().contains(QStringLiteral("getBatteryLevel -> 0")); }, 30000));
    const QString mapped = MappedFiles(program.processId());
    EXPECT_TRUE(mapped.contains(QStringLiteral("libQt6Widgets"))) << "the maps were read";
    for (const char* library : {"libcurl", "libespeak-ng", "libasound"})
        EXPECT_FALSE(mapped.contains(QLatin1String(library))) << library;

    program.terminate();
    EXPECT_TRUE(program.waitForFinished(30000));
}

TEST(ProgramSmoke, WithoutAnXServerEndsSayingWhyAndWhatToDoInOneLine)
{
    QTemporaryDir programDir;
    ASSERT_TRUE(SimUnit::CopyProgram(programDir.path()));
    const QString unserved = QStringLiteral(":4093");
    ASSERT_FALSE(QFile::exists(QStringLiteral("/tmp/.X11-unix/X4093")));
    // A Wayland session without XWayland: no X display, or one nobody serves.
    for (const QString& display : {QString(), unserved}) {
        SCOPED_TRACE(display.toStdString());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("lumivane-test-no-compositor"));
        environment.remove(QStringLiteral("DISPLAY"));
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(programDir.filePath(QStringLiteral("Lumivane.exe")), {});
        ASSERT_TRUE(program.waitForFinished(30000));

        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        const QString error = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(error.count(u'\n'), 1) << error.toStdString();
        EXPECT_TRUE(error.startsWith(QStringLiteral("Lumivane.exe: no X server to show the window on ("
                                                    "%1)")
                                         .arg(display.isEmpty() ? QStringLiteral("DISPLAY is not set")
                                                                : "no X server answers at DISPLAY " + display)))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("install XWayland"))) << error.toStdString();
    }
}
