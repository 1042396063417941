#pragma once
// Polls a condition until it holds or the time runs out, for tests that wait
// on another process (a started program, a script, a server).

#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace testsupport {

inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000, int pollMs = 10)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QThread::msleep(static_cast<unsigned long>(pollMs));
    }
    return true;
}

} // namespace testsupport
