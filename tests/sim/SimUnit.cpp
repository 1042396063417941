/*
 * Constructing a SimUnit points LUMIVANE_UNIT_DIR at a fresh temporary folder and the driver
 * loader at the program folder. Destroying it restores the previous variable and clears the driver
 * folder, so driver calls made in between reach this unit's state. Ctl runs unitctl from the
 * program folder with a 30-second limit. Status, ReadFlash and Log each parse its standard output.
 */
#include "SimUnit.h"

#include "platform/driver/DriverLibrary.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

SimUnit::SimUnit() : previousUnitDir_(qgetenv("LUMIVANE_UNIT_DIR"))
{
    qputenv("LUMIVANE_UNIT_DIR", QFile::encodeName(folder_.path()));
    platform::SetDriverFolder(ProgramFolder());
}

SimUnit::~SimUnit()
{
    // A previous value that was set but empty comes back as unset, since qgetenv gives the same
    // empty array for both.
    platform::SetDriverFolder({});
    if (previousUnitDir_.isEmpty())
        qunsetenv("LUMIVANE_UNIT_DIR");
    else
        qputenv("LUMIVANE_UNIT_DIR", previousUnitDir_);
}

QString SimUnit::ProgramFolder()
{
    const QString folder = qEnvironmentVariable("LUMIVANE_PROGRAM_DIR");
    // LUMIVANE_PROGRAM_DIR, when set, overrides the folder fixed at build time.
    return folder.isEmpty() ? QStringLiteral(LUMIVANE_TEST_PROGRAM_DIR) : folder;
}

bool SimUnit::CopyProgram(const QString& folder)
{
    for (const char* name : {"Lumivane.exe", "Lumivane.dll", "Lumivane.chm"}) {
        const QString file = QString::fromLatin1(name);
        // QFile::copy does not overwrite, so a file already in the target folder fails the copy,
        // and the first failure stops the loop.
        if (!QFile::copy(ProgramFolder() + u'/' + file, folder + u'/' + file))
            return false;
    }
    return true;
}

QString SimUnit::WithoutKillGpsFolder()
{
    return QStringLiteral(LUMIVANE_SIM_NO_KILLGPS_DIR);
}

QString SimUnit::WithoutVersionCmdFolder()
{
    return QStringLiteral(LUMIVANE_SIM_NO_VERSIONCMD_DIR);
}

int SimUnit::Ctl(const QStringList& arguments, QByteArray* output) const
{
    QProcess process;
    process.start(ProgramFolder() + QStringLiteral("/unitctl"), arguments);
    // -1 stands for a timeout or a crash, where there is no exit code to return.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitCode();
}

void SimUnit::InitPlugged(const QStringList& initOptions) const
{
    ASSERT_EQ(Ctl(QStringList{QStringLiteral("init")} + initOptions), 0);
    ASSERT_EQ(Ctl({QStringLiteral("plug")}), 0);
}

QJsonObject SimUnit::Status() const
{
    QByteArray json;
    EXPECT_EQ(Ctl({QStringLiteral("status")}, &json), 0);
    return QJsonDocument::fromJson(json).object();
}

QByteArray SimUnit::ReadFlash(qint64 offset, qint64 length) const
{
    QByteArray bytes;
    EXPECT_EQ(Ctl({QStringLiteral("read"), QString::number(offset), QString::number(length)}, &bytes), 0);
    return bytes;
}

QStringList SimUnit::Log() const
{
    QByteArray text;
    EXPECT_EQ(Ctl({QStringLiteral("log")}, &text), 0);
    return QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
}

void SimUnit::ClearLog() const
{
    QFile::remove(folder_.filePath(QStringLiteral("commands.log")));
}
