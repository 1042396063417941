#pragma once
// Qt's thread pool (which draws large images in pieces) ends its threads
// detached when the application object goes, so a test process may reach its
// end while one is still being torn down; LeakSanitizer's check at exit then
// reports that thread's data as leaked. The test entry points wait for such
// threads first.

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

inline void WaitForOtherThreadsToEnd()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    QDeadlineTimer deadline(2000);
    while (tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > 1 && !deadline.hasExpired())
        QThread::msleep(1);
}
