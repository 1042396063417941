#include "FuzzInput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

// The warnings that failures log would flood the fuzzer's output and slow it.
const bool kQuiet = [] {
    QLoggingCategory::setFilterRules(QStringLiteral("lumivane.*=false"));
    return true;
}();

// In memory where the system has such a folder: every settings save waits
// until the file is on the disk, which would slow the runs down many times.
QString ScratchTemplate()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString parent = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return parent + QStringLiteral("/lumivane-fuzz-XXXXXX");
}

} // namespace

QString ScratchPath(const QString& name)
{
    static const QTemporaryDir folder(ScratchTemplate());
    if (!folder.isValid())
        Fail(QStringLiteral("no scratch folder: ") + folder.errorString());
    return folder.filePath(name);
}

QString WriteInput(const QString& name, const uint8_t* data, size_t size)
{
    const QString path = ScratchPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        Fail(QStringLiteral("cannot write the input to ") + path);
    return path;
}

void Fail(const QString& what)
{
    std::fprintf(stderr, "fuzz: %s\n", qPrintable(what));
    std::abort();
}

} // namespace fuzz
