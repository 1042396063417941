#pragma once
// The real program started from a program folder as a user starts it, but
// headless, on Qt's offscreen platform.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

inline bool StartHeadless(QProcess& program, const QString& folder, QProcessEnvironment environment)
{
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(folder + QStringLiteral("/Lumivane.exe"), {});
    return program.waitForStarted(10000);
}
