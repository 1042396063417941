/*
 * Works out the running executable's folder and base name, and paths to files named after it.
 */
#include "ui/window/ProgramLocation.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ui {

ProgramLocation ProgramLocation::OfExecutable()
{
    // completeBaseName drops only the last suffix, so "a.b.exe" gives "a.b".
    return {QCoreApplication::applicationDirPath(),
            QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()};
}

QString ProgramLocation::FileNamed(const QString& extension) const
{
    return Folder + u'/' + Name + extension;
}

} // namespace ui
