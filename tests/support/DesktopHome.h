#pragma once
// A home and XDG folders of a test's own for the desktop's programs (the
// help viewer's set-up script, xdg-open and the viewer), so nobody's settings
// are read or changed.

#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

// The test process's environment with HOME, the XDG folders and the runtime
// folder made under `root`, and no desktop session: xdg-open takes its
// generic road, as on a bare X server, and nothing reaches a session bus or a
// Wayland display.
QProcessEnvironment OwnHome(const QString& root);

// Runs scripts/chm-viewer.sh (from LUMIVANE_SOURCE_DIR) in `environment`; its
// exit status, -1 when it did not end normally.
int RunChmViewerSetUp(const QProcessEnvironment& environment);

} // namespace testsupport
