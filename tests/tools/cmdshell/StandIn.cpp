// A stand-in for the installed program: it maps the driver library beside it
// when there is one, logs its working folder to "standin.log" beside it, and
// runs until a file "stop" appears there. Tests always write one; the limit
// (two minutes) only keeps a stray stand-in from running on, and must outlast
// a whole update run on a loaded machine under the sanitizers.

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
    while (!QFile::exists(folder.filePath(QStringLiteral("stop"))) && running.elapsed() < 120000)
        QThread::msleep(10);
    return 0;
}
