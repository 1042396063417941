// A stand-in for the installed program: it maps the driver library beside it
// when there is one, logs its working folder to "standin.log" beside it, and
// runs until a file "stop" appears there (at most 20 s).

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QThread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QDir folder(QCoreApplication::applicationDirPath());

    QLibrary library(folder.filePath(QStringLiteral("Lumivane.dll")));
    if (QFile::exists(library.fileName()) && !library.load())
        return 2;

    QFile log(folder.filePath(QStringLiteral("standin.log")));
    if (!log.open(QIODevice::Append))
        return 3;
    log.write(QFile::encodeName(QDir::currentPath()) + '\n');
    log.close();

    QElapsedTimer running;
    running.start();
    while (!QFile::exists(folder.filePath(QStringLiteral("stop"))) && running.elapsed() < 20000)
        QThread::msleep(10);
    return 0;
}
