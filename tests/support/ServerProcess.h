#pragma once
// A server a test starts for itself (an X server, a compositor, a window
// manager): it ends with the test process, however that ends, so its clients
// lose their display and end too.

#include <QProcess>

#include <sys/prctl.h>

#include <csignal>

namespace testsupport {

// Call before the process starts.
inline void EndWithThisProcess(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Asks the process to end, then kills it when it has not ended in time.
inline void EndServer(QProcess& process, int timeoutMs = 3000)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(timeoutMs);
    }
}

} // namespace testsupport
