#include "app/Languages.h"
#include "app/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    InitLanguages();
    const QString programDir = QCoreApplication::applicationDirPath();
    QDir::setCurrent(programDir);
    const QString settingsPath = programDir + u'/' + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".ini");
    LoadSettings(settingsPath, WindowMetrics{});
    return 0;
}
