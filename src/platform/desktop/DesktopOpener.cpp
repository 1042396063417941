#include "platform/desktop/DesktopOpener.h"

#include <QProcess>

namespace platform {

void ShellOpen(const QString& path)
{
    QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

} // namespace platform
