#pragma once
// A PNG of a dialog for a person to look at, written only when
// LUMIVANE_DIALOGS_PNG_DIR names a folder.

#include <QDir>
#include <QWidget>

namespace dialogs_test {

inline void SavePicture(QWidget& window, const QString& name)
{
    const QString folder = qEnvironmentVariable("LUMIVANE_DIALOGS_PNG_DIR");
    if (!folder.isEmpty())
        window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace dialogs_test
