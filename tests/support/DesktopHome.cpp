/*
 * Gives the desktop's programs a home, XDG folders and a runtime folder under a test's own root,
 * and runs the help viewer's set-up script. OwnHome starts from the test's environment, points
 * each XDG variable at a folder it creates, and strips the variables that name a desktop session
 * or display.
 */
#include "DesktopHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace testsupport {

QProcessEnvironment OwnHome(const QString& root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QStringList folders = {"home",    "home/.config", "home/.local/share", "home/.cache", "home/.local/state",
                                 "runtime", "etc-xdg"};
    for (const QString& folder : folders)
        QDir().mkpath(root + u'/' + folder);
    // The XDG runtime folder must be open to its owner only (0700); programs may refuse a runtime
    // folder with wider rights.
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert("HOME", root + "/home");
    environment.insert("XDG_CONFIG_HOME", root + "/home/.config");
    environment.insert("XDG_DATA_HOME", root + "/home/.local/share");
    environment.insert("XDG_CACHE_HOME", root + "/home/.cache");
    environment.insert("XDG_STATE_HOME", root + "/home/.local/state");
    environment.insert("XDG_RUNTIME_DIR", root + "/runtime");
    environment.insert("XDG_CONFIG_DIRS", root + "/etc-xdg");
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID",
          "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "MATE_DESKTOP_SESSION_ID", "WAYLAND_DISPLAY", "BROWSER"})
        environment.remove(name);
    // With this address programs find no usable session bus, and NO_AT_BRIDGE keeps GTK's
    // accessibility bridge from looking for one.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    environment.insert("NO_AT_BRIDGE", "1");
    return environment;
}

int RunChmViewerSetUp(const QProcessEnvironment& environment)
{
    QProcess script;
    script.setProcessEnvironment(environment);
    // The script's output goes straight into the test's own output.
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral("bash"),
                 {qEnvironmentVariable("LUMIVANE_SOURCE_DIR") + QStringLiteral("/scripts/chm-viewer.sh")});
    // A script still running after 30 s, or one that crashed, gives -1, which no normal exit code
    // can equal.
    if (!script.waitForFinished(30000))
        return -1;
    return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
}

} // namespace testsupport
