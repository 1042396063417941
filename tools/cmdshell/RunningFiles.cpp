#include "RunningFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// A line of /proc/<pid>/maps: address, permissions, offset, device, inode and
// then, for a mapped file, its path (which may hold blanks).
QByteArray MappedPath(const QByteArray& line)
{
    qsizetype pos = 0;
    for (int field = 0; field < 5; ++field) {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        while (pos < line.size() && line[pos] != ' ')
            ++pos;
    }
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    return line.mid(pos);
}

bool MapsFile(const QString& mapsPath, const QByteArray& target)
{
    QFile maps(mapsPath);
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // Proc files report a size of 0, so read to the end rather than by size.
    const QList<QByteArray> lines = maps.readAll().split('\n');
    return std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) { return MappedPath(line) == target; });
}

} // namespace

bool IsFileOfRunningProcess(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return false;
    const QByteArray encodedTarget = QFile::encodeName(target);
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        pid.toLongLong(&isPid);
        if (!isPid || pid == self)
            continue;
        const QString processDir = proc.filePath(pid);
        if (QFile::symLinkTarget(processDir + QStringLiteral("/exe")) == target
            || MapsFile(processDir + QStringLiteral("/maps"), encodedTarget))
            return true;
    }
    return false;
}
