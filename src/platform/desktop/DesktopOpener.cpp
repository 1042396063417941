#include "platform/desktop/DesktopOpener.h"

#include "platform/core/Logging.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace platform {

void ShellOpen(const QString& path)
{
    // The viewer opens as an X11 client even in a Wayland session, so that
    // the window finder (X11) can find and close it; only the opener and what
    // it starts get these hints.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess opener;
    opener.setProgram(QStringLiteral("xdg-open"));
    opener.setArguments({path});
    opener.setProcessEnvironment(environment);
    if (!opener.startDetached())
        qCWarning(lcDesktop, "Cannot start xdg-open to open %s", qUtf8Printable(path));
}

} // namespace platform
