#pragma once
// Update runs whose program list comes from a loopback site, with the window's
// progress panel, the bundled interpreter and a stand-in program at hand.

#include "UpdateRunTest.h"
#include "WaitFor.h"

#include "ui/updates/UpdateScript.h"
#include "ui/window/ProgramVersion.h"

#include "app/FileUtils.h"
#include "app/Languages.h"
#include "app/ProgramState.h"
#include "controls/QXProgress.h"
#include "controls/UnicodeLabel.h"
#include "platform/core/FileSystem.h"
#include "platform/core/FileWrites.h"
#include "platform/forms/Colors.h"
#include "resources/UnitLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>

inline const QString kProgramUpdateFailed = QStringLiteral("Error updating program!");

inline QString OwnProgramVersion()
{
    return ui::OwnVersion().Text();
}

// Update runs whose program list comes from the loopback site's "prog"
// folder, where the program files lie too.
class SelfUpdate : public UpdateRunTest {
protected:
    void SetUp() override
    {
        UpdateRunTest::SetUp();
        ASSERT_TRUE(scratch.isValid());
        qunsetenv("COMSPEC");
        qputenv("LUMIVANE_CMD_RETRY_MS", "20");
        qputenv("LUMIVANE_CMD_GIVE_UP_MS", "20000");
        WriteSettingsFor();
    }

    void TearDown() override
    {
        qunsetenv("COMSPEC");
        // Ends any stand-in program still running from the program folder.
        WriteProgramFile(QStringLiteral("stop"), "");
        if (oldProgram)
            oldProgram->waitForFinished(5000);
        QThread::msleep(100);
        UpdateRunTest::TearDown();
    }

    // The window started without a unit, its first poll done; the install
    // bar's pauses are recorded instead of waited.
    void Start()
    {
        StartAndComplete();
        Poll();
        voice->Phrases.clear();
        access().SetInstallPause([this](int ms) {
            pauses.append({ms, Control<controls::QXProgress>("Progress_1").Value()});
        });
    }

    void PublishProgramList(const QByteArray& list) const { WriteSiteFile("prog/list.txt", list); }

    void WriteProgramFile(const QString& name, const QByteArray& bytes) const
    {
        ASSERT_TRUE(platform::WriteFileAtomically(ProgramFile(name), bytes));
    }
    QByteArray ReadProgramFile(const QString& name) const
    {
        return platform::ReadWholeFile(ProgramFile(name)).value_or("<missing>");
    }
    // An installed file dated `date`, older or newer than a listed one.
    void WriteDatedProgramFile(const QString& name, const QByteArray& bytes, QDate date) const
    {
        WriteProgramFile(name, bytes);
        ASSERT_TRUE(SetFileModifiedTime(ProgramFile(name), QDateTime(date, QTime(18, 30))));
    }

    // COMSPEC names a stand-in interpreter that records its arguments and a
    // copy of the script it was given.
    void UseRecordingComspec()
    {
        const QString recorder = scratch.filePath(QStringLiteral("comspec.sh"));
        QFile file(recorder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ncp \"$2\" '" + QFile::encodeName(scratch.filePath("script.bat"))
                   + "'\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(scratch.filePath("args.part")) + "'\nmv '"
                   + QFile::encodeName(scratch.filePath("args.part")) + "' '"
                   + QFile::encodeName(scratch.filePath("args.txt")) + "'\n");
        file.close();
        ASSERT_TRUE(file.setPermissions(file.permissions() | QFile::ExeOwner));
        qputenv("COMSPEC", QFile::encodeName(recorder));
    }

    // The download bar's values during one update run.
    QList<int> DownloadBarDuringRun()
    {
        QList<int> values;
        auto& bar = Control<controls::QXProgress>("Progress_0");
        const QMetaObject::Connection watch =
            QObject::connect(&bar, &controls::QXProgress::Change, [&] { values.append(bar.Value()); });
        RunUpdate();
        QObject::disconnect(watch);
        return values;
    }

    // The panel's caption, then each row's label and bar: caption, shown.
    QList<std::pair<QString, bool>> Panel() const
    {
        const auto& caption = Control<controls::UnicodeLabel>("lblCaption");
        QList<std::pair<QString, bool>> panel{{caption.Caption(), caption.isVisibleTo(form.get())}};
        for (int i = 0; i < 3; ++i) {
            const auto& label = Control<controls::UnicodeLabel>(QStringLiteral("lblProgress_%1").arg(i));
            const auto& bar = Control<controls::QXProgress>(QStringLiteral("Progress_%1").arg(i));
            panel.append({label.Caption(), label.isVisibleTo(form.get())});
            panel.append({QString::number(bar.Value()), bar.isVisibleTo(form.get())});
        }
        return panel;
    }

    QStringList StartedPrograms() const
    {
        // No log yet: nothing has started (ReadProgramFile would give "<missing>").
        const QByteArray log =
            platform::ReadWholeFile(ProgramFile(QStringLiteral("standin.log"))).value_or(QByteArray());
        return QString::fromLocal8Bit(log).split(u'\n', Qt::SkipEmptyParts);
    }

    // The installed program: a stand-in that runs until "stop" appears.
    void StartOldProgram()
    {
        ASSERT_TRUE(QFile::copy(STANDIN_PROGRAM_PATH, ProgramFile(QStringLiteral("Lumivane.exe"))));
        oldProgram = std::make_unique<QProcess>();
        oldProgram->start(ProgramFile(QStringLiteral("Lumivane.exe")), {});
        ASSERT_TRUE(oldProgram->waitForStarted());
        ASSERT_TRUE(testsupport::WaitFor([&] { return StartedPrograms().size() == 1; }));
    }

    QTemporaryDir scratch;
    std::unique_ptr<QProcess> oldProgram;
    // Each pause of the install: its length and the install bar's value then.
    QList<std::pair<int, int>> pauses;
};
