#pragma once
// Qt's global thread pool (which draws large images in pieces) ends its
// threads detached when the application object goes, so a test process may
// reach its end while one is still being torn down; LeakSanitizer's check at
// exit then reports that thread's data as leaked. The test entry points wait
// for those threads first. Qt names them "Thread (pooled)"; other threads,
// such as Qt's D-Bus thread on xcb, last until the process ends.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

// Whether a thread of this process carries that name.
inline bool ThreadNamedRuns(const QByteArray& threadName)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task) + QStringLiteral("/comm"));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == threadName)
            return true;
    }
    return false;
}

inline bool PoolThreadsRemain()
{
    return ThreadNamedRuns("Thread (pooled)");
}

inline void WaitForPoolThreadsToEnd()
{
    QDeadlineTimer deadline(2000);
    while (PoolThreadsRemain() && !deadline.hasExpired())
        QThread::msleep(1);
}
