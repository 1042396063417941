#include "platform/desktop/DesktopOpener.h"

#include "platform/core/Logging.h"

#include <QProcess>

namespace platform {

void ShellOpen(const QString& path)
{
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {path}))
        qCWarning(lcDesktop, "Cannot start xdg-open to open %s", qUtf8Printable(path));
}

} // namespace platform
