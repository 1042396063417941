// Risk: the update script replaces files while the old program still runs, never ends, or leaves the folder
// half-updated.
#include "WaitFor.h"
#include "platform/core/FileSystem.h"
#include "ui/updates/UpdateScript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testsupport::WaitFor;

namespace {

// Appended to each download, so a file that ends in it is the new build and an installed file that
// does not is still the old one.
const QByteArray kNewBuild = "\nNEW BUILD";

// What one interpreter run left behind: its exit code and both output streams as text.
struct Outcome {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

class CommandInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path();
        // Set on this process so the interpreter that StartUpdateScript launches inherits them: a
        // 20 ms retry and a 20 s limit before it gives up; Interpret passes its own limit instead.
        qputenv("LUMIVANE_CMD_RETRY_MS", "20");
        qputenv("LUMIVANE_CMD_GIVE_UP_MS", "20000");
    }

    void TearDown() override
    {
        // Writes the same stop file EndOldProgram writes, then gives the old program up to 5 s,
        // whether or not the test already ended it.
        Write("stop", "");
        if (old_)
            old_->waitForFinished(5000);
    }

    QString Path(const QString& name) const { return folder_ + u'/' + name; }
    // A missing file reads as "<missing>", so equality and endsWith checks fail instead of
    // matching an empty file.
    QByteArray Read(const QString& name) const { return platform::ReadWholeFile(Path(name)).value_or("<missing>"); }
    void Write(const QString& name, const QByteArray& bytes) const
    {
        ASSERT_TRUE(platform::WriteFileAtomically(Path(name), bytes));
    }

    // The installed program, its library and help file, and their downloads.
    void InstallOldAndDownloadNew()
    {
        for (const auto& [built, name] :
             {std::pair{STANDIN_PROGRAM_PATH, "Lumivane.exe"}, std::pair{STANDIN_LIBRARY_PATH, "Lumivane.dll"}}) {
            ASSERT_TRUE(QFile::copy(built, Path(name)));
            ASSERT_TRUE(QFile::copy(built, Path(QStringLiteral("$") + name)));
            QFile download(Path(QStringLiteral("$") + name));
            ASSERT_TRUE(download.open(QIODevice::Append));
            download.write(kNewBuild);
        }
        Write("Lumivane.chm", "old help");
        Write("$Lumivane.chm", "new help");
    }

    void WriteScriptFor(const QStringList& fileNames) const
    {
        QList<ProgramListEntry> list;
        for (const QString& name : fileNames) {
            ProgramListEntry entry;
            entry.FileName = name;
            // The "$"-prefixed LocalName is the download that InstallOldAndDownloadNew creates;
            // the first test expects each one to end up over its FileName.
            entry.LocalName = u'$' + name;
            entry.NeedsUpdate = true;
            list.append(entry);
        }
        ASSERT_TRUE(updates::WriteUpdateScript(list, folder_, "Lumivane"));
    }

    QStringList StartedFrom() const
    {
        // No log yet: nothing has started (Read would give "<missing>", one line).
        const QByteArray log = platform::ReadWholeFile(Path("standin.log")).value_or(QByteArray());
        return QString::fromLocal8Bit(log).split(u'\n', Qt::SkipEmptyParts);
    }

    void StartOldProgram()
    {
        old_ = std::make_unique<QProcess>();
        old_->start(Path("Lumivane.exe"), {});
        ASSERT_TRUE(old_->waitForStarted());
        // Waits for the first log line, so the old program is up before any script runs.
        ASSERT_TRUE(WaitFor([&] { return StartedFrom().size() == 1; }));
    }

    void EndOldProgram()
    {
        Write("stop", "");
        ASSERT_TRUE(old_->waitForFinished(5000));
    }

    Outcome Interpret(const QString& script, const QByteArray& giveUpMs = "20000") const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LUMIVANE_CMD_GIVE_UP_MS", giveUpMs);
        process.setProcessEnvironment(environment);
        // /C runs the script and then exits.
        process.start(INTERPRETER_PATH, {"/C", script});
        // EXPECT rather than ASSERT, since this method returns a value; a hung run still yields an
        // Outcome.
        EXPECT_TRUE(process.waitForFinished(10000));
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    QTemporaryDir dir_;
    QString folder_;
    std::unique_ptr<QProcess> old_;
};

} // namespace

TEST_F(CommandInterpreterTest, WaitsForTheOldProgramThenInstallsAndStartsTheNewOne)
{
    InstallOldAndDownloadNew();
    // StartUpdateScript runs the interpreter from the program folder, so the built interpreter is
    // copied there under that name.
    ASSERT_TRUE(QFile::copy(INTERPRETER_PATH, Path("cmd.exe")));
    WriteScriptFor({"Lumivane.chm", "Lumivane.exe", "Lumivane.dll"});
    StartOldProgram();

    // Started as the program starts it: detached, the interpreter from its own folder.
    ASSERT_TRUE(updates::StartUpdateScript("", folder_));
    // 300 ms of waiting must change nothing while the old program runs: the script is still there,
    // nothing is replaced and the download is untouched.
    QThread::msleep(300);
    EXPECT_TRUE(QFile::exists(Path("WebUpdate.bat")));
    EXPECT_FALSE(Read("Lumivane.exe").endsWith(kNewBuild));
    EXPECT_FALSE(Read("Lumivane.dll").endsWith(kNewBuild));
    EXPECT_TRUE(Read("$Lumivane.exe").endsWith(kNewBuild));

    EndOldProgram();
    // The script's file vanishing marks its end; only then are the replacements and the restart
    // checked.
    ASSERT_TRUE(WaitFor([&] { return !QFile::exists(Path("WebUpdate.bat")); }));
    EXPECT_TRUE(Read("Lumivane.exe").endsWith(kNewBuild));
    EXPECT_TRUE(Read("Lumivane.dll").endsWith(kNewBuild));
    EXPECT_EQ(Read("Lumivane.chm"), "new help");
    // No "$" download remains, because each was moved over its original.
    EXPECT_EQ(QDir(folder_).entryList({"$*"}), QStringList());
    ASSERT_TRUE(WaitFor([&] { return StartedFrom().size() == 2; }));
    // The restarted program reports the folder it ran from, compared with the folder's canonical
    // path.
    EXPECT_EQ(StartedFrom()[1], QDir(folder_).canonicalPath());
}

TEST_F(CommandInterpreterTest, GivesUpWhileTheLibraryIsMappedAndLeavesTheDownloads)
{
    InstallOldAndDownloadNew();
    WriteScriptFor({"Lumivane.dll"});
    StartOldProgram();

    // With retries every 20 ms and a 300 ms limit, the running program's hold on the library makes
    // every attempt fail, so the run gives up quickly.
    const Outcome outcome = Interpret(Path("WebUpdate.bat"), "300");
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_TRUE(outcome.Err.contains("being used by another process")) << outcome.Err.toStdString();
    EXPECT_TRUE(outcome.Err.contains("Gave up")) << outcome.Err.toStdString();
    EXPECT_FALSE(Read("Lumivane.dll").endsWith(kNewBuild));
    EXPECT_TRUE(Read("$Lumivane.dll").endsWith(kNewBuild));
    // Giving up leaves everything for a later try: the old library, its download and the script
    // stay, and no second start happens.
    EXPECT_TRUE(QFile::exists(Path("WebUpdate.bat")));
    EXPECT_EQ(StartedFrom().size(), 1);
}

TEST_F(CommandInterpreterTest, RunsKeywordsInAnyCaseAndReportsWhatItCannotDo)
{
    Write("a.txt", "a");
    const QString script = Path("test.bat");
    // %1 is QString::arg's placeholder, filled with the folder before the file is written, not a
    // batch parameter; keywords and labels mix case, which the interpreter must ignore.
    Write("test.bat", QStringLiteral("@echo off\r\n"
                                     "Echo first\r\n"
                                     "frobnicate now\r\n"
                                     "if exist \"%1/a.txt\" Goto Later\r\n"
                                     "echo skipped\r\n"
                                     ":later\r\n"
                                     "IF NOT EXIST \"%1/b.txt\" rename \"%1/a.txt\" \"b.txt\"\r\n"
                                     "rename \"%1/b.txt\" \"../escape.txt\"\r\n"
                                     "erase \"%1/gone.txt\"\r\n"
                                     "GOTO :end\r\n"
                                     "echo skipped too\r\n"
                                     ":END\r\n"
                                     "echo last\r\n"
                                     "goto nowhere\r\n"
                                     "echo never")
                          .arg(folder_)
                          .toLatin1());

    const Outcome outcome = Interpret(script);
    // Only two echoes print: 'skipped' is jumped over by the Goto, 'skipped too' by GOTO :end, and
    // 'never' follows the failed goto, which ends the script.
    EXPECT_EQ(outcome.Out, "first\nlast\n");
    EXPECT_TRUE(outcome.Err.contains("'frobnicate' is not recognized")) << outcome.Err.toStdString();
    EXPECT_TRUE(outcome.Err.contains("The syntax of the command is incorrect.")) << outcome.Err.toStdString();
    EXPECT_TRUE(outcome.Err.contains("Could Not Find")) << outcome.Err.toStdString();
    EXPECT_TRUE(outcome.Err.contains("cannot find the batch label specified - nowhere")) << outcome.Err.toStdString();
    EXPECT_EQ(outcome.ExitCode, 1);
    // a.txt was renamed to b.txt because b.txt did not exist; the rename into the parent folder
    // was refused, so nothing landed outside the folder.
    EXPECT_EQ(Read("b.txt"), "a");
    EXPECT_FALSE(QFile::exists(Path("a.txt")));
    EXPECT_FALSE(QFile::exists(Path("../escape.txt")));
}
