#pragma once
// One simulated unit for one test: a state folder of its own (the driver
// library and unitctl find it through LUMIVANE_UNIT_DIR), the driver library
// loaded from the program folder by the program's own loader, and unitctl to
// set the unit up and look into it.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SimUnit {
public:
    SimUnit();
    ~SimUnit();
    SimUnit(const SimUnit&) = delete;
    SimUnit& operator=(const SimUnit&) = delete;

    QString Folder() const { return folder_.path(); }

    // unitctl's exit status; its standard output goes to `output` when given.
    int Ctl(const QStringList& arguments, QByteArray* output = nullptr) const;
    // init with the options, then plug, both expected to succeed.
    void InitPlugged(const QStringList& initOptions = {}) const;

    QJsonObject Status() const;
    QByteArray ReadFlash(qint64 offset, qint64 length) const;
    // The lines of commands.log, and emptying it.
    QStringList Log() const;
    void ClearLog() const;

    // The built program folder and the folders of the test-only libraries.
    static QString ProgramFolder();
    // Copies the program, the driver library and the help file of the built
    // program folder into `folder`, where the real program can run; false
    // when a copy failed.
    static bool CopyProgram(const QString& folder);
    static QString WithoutKillGpsFolder();
    static QString WithoutVersionCmdFolder();

private:
    QTemporaryDir folder_;
    QByteArray previousUnitDir_;
};
