// Risk: the progress panel sits wrong or shows stale rows, a list fetch keeps old entries or asks for the wrong language, or the self-update installs a failed download, replaces files while the old program runs, or reports success without starting the script.
#include "WaitFor.h"
#include "WindowTestSupport.h"

#include "HttpTestServer.h"
#include "ModalAnswers.h"

#include "ui/updates/UpdateLists.h"
#include "ui/updates/UpdateScript.h"
#include "ui/window/ProgramVersion.h"

#include "app/FileUtils.h"
#include "app/Languages.h"
#include "app/ProgramState.h"
#include "controls/QXProgress.h"
#include "controls/UnicodeLabel.h"
#include "controls/UserInterfaceSetup.h"
#include "net/HTTPClass.h"
#include "platform/core/FileSystem.h"
#include "platform/core/StreamedFile.h"
#include "platform/forms/Colors.h"
#include "resources/UnitLayout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>

using testsupport::WaitFor;

namespace {

const QByteArray kNewBuild = "\nNEW BUILD\n";
// More than one of the HTTP client's pieces, so the download bar moves in steps.
constexpr qsizetype kLargeFile = 600000;

QString NewerProgramVersion()
{
    const ui::ProgramVersion own = ui::OwnVersion();
    return QStringLiteral("%1.%2.%3").arg(own.Major).arg(own.Minor).arg(own.Revision + 1);
}

QString OwnProgramVersion()
{
    const ui::ProgramVersion own = ui::OwnVersion();
    return QStringLiteral("%1.%2.%3").arg(own.Major).arg(own.Minor).arg(own.Revision);
}

class SelfUpdate : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        controls::RegisterUserInterface();
        ASSERT_TRUE(site.isValid());
        ASSERT_TRUE(scratch.isValid());
        qunsetenv("COMSPEC");
        qputenv("LUMIVANE_CMD_RETRY_MS", "20");
        qputenv("LUMIVANE_CMD_GIVE_UP_MS", "20000");
        server = std::make_unique<HttpTestServer>(site.path());
        ASSERT_TRUE(server->IsRunning()) << server->Error().toStdString();
        StartWindow();
        access().SetInstallPause([this](int ms) { pauses.append({ms, access().Progress(1).Value()}); });
    }

    void TearDown() override
    {
        qunsetenv("COMSPEC");
        // Ends any stand-in program still running from the program folder.
        WriteProgramFile(QStringLiteral("stop"), "");
        if (oldProgram)
            oldProgram->waitForFinished(5000);
        QThread::msleep(100);
        // The window made the program folder current; it goes with the fixture.
        QDir::setCurrent(QDir::tempPath());
        WindowTest::TearDown();
    }

    void Publish(const QString& path, const QByteArray& bytes)
    {
        const QString full = site.filePath(path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
        ASSERT_TRUE(platform::WriteFileAtomically(full, bytes));
    }

    QString ProgramFile(const QString& name) const { return programDir.filePath(name); }
    void WriteProgramFile(const QString& name, const QByteArray& bytes) const
    {
        ASSERT_TRUE(platform::WriteFileAtomically(ProgramFile(name), bytes));
    }
    QByteArray ReadProgramFile(const QString& name) const
    {
        return platform::ReadWholeFile(ProgramFile(name)).value_or("<missing>");
    }

    // Publishes the program list and fetches it as the update run does.
    void FetchProgramList(const QByteArray& list)
    {
        Publish(QStringLiteral("lumivane/program.txt"), list);
        modLumivane.ProgramList.URL = server->Server() + QStringLiteral("/lumivane/program.txt");
        ASSERT_EQ(access().FetchProgramList(), HttpStatus::ReplyTaken);
    }

    void MarkAll(bool needsUpdate = true)
    {
        for (ProgramListEntry& entry : modLumivane.ProgramList.Entries)
            entry.NeedsUpdate = needsUpdate;
    }

    // COMSPEC names a stand-in interpreter that records its arguments and a
    // copy of the script it was given.
    void UseRecordingComspec()
    {
        const QString recorder = scratch.filePath(QStringLiteral("comspec.sh"));
        QFile file(recorder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ncp \"$2\" '" + QFile::encodeName(scratch.filePath("script.bat")) + "'\nprintf '%s\\n' \"$@\" > '"
                   + QFile::encodeName(scratch.filePath("args.part")) + "'\nmv '"
                   + QFile::encodeName(scratch.filePath("args.part")) + "' '"
                   + QFile::encodeName(scratch.filePath("args.txt")) + "'\n");
        file.close();
        ASSERT_TRUE(file.setPermissions(file.permissions() | QFile::ExeOwner));
        qputenv("COMSPEC", QFile::encodeName(recorder));
    }

    // The download bar's values while `run` runs.
    QList<int> DownloadBarDuring(const std::function<void()>& run)
    {
        QList<int> values;
        controls::QXProgress& bar = access().Progress(0);
        const QMetaObject::Connection watch =
            QObject::connect(&bar, &controls::QXProgress::Change, [&] { values.append(bar.Value()); });
        run();
        QObject::disconnect(watch);
        return values;
    }

    QStringList StartedPrograms() const
    {
        // No log yet: nothing has started (ReadProgramFile would give "<missing>").
        const QByteArray log = platform::ReadWholeFile(ProgramFile(QStringLiteral("standin.log"))).value_or(QByteArray());
        return QString::fromLocal8Bit(log).split(u'\n', Qt::SkipEmptyParts);
    }

    // The installed program: a stand-in that runs until "stop" appears.
    void StartOldProgram()
    {
        ASSERT_TRUE(QFile::copy(STANDIN_PROGRAM_PATH, ProgramFile(QStringLiteral("Lumivane.exe"))));
        oldProgram = std::make_unique<QProcess>();
        oldProgram->start(ProgramFile(QStringLiteral("Lumivane.exe")), {});
        ASSERT_TRUE(oldProgram->waitForStarted());
        ASSERT_TRUE(WaitFor([&] { return StartedPrograms().size() == 1; }));
    }

    QTemporaryDir site;
    QTemporaryDir scratch;
    std::unique_ptr<HttpTestServer> server;
    std::unique_ptr<QProcess> oldProgram;
    // Each pause of the install: its length and the install bar's value then.
    QList<std::pair<int, int>> pauses;
};

TEST_F(SelfUpdate, ThePanelLiesBelowTheLcdWithItsDesignedBarsAndIsHiddenAtLoad)
{
    EXPECT_EQ(access().lblCaption().pos(), QPoint(65, 200));
    EXPECT_FALSE(access().lblCaption().isVisibleTo(form.get()));
    EXPECT_TRUE(access().lblCaption().Transparent());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(access().lblProgress(i).pos(), QPoint(65, 240 + 75 * i));
        EXPECT_TRUE(access().lblProgress(i).Transparent());
        controls::QXProgress& bar = access().Progress(i);
        EXPECT_EQ(bar.pos(), QPoint(85, 265 + 75 * i));
        EXPECT_EQ(bar.width(), resources::kUnitWidth - 175);
        EXPECT_FALSE(access().lblProgress(i).isVisibleTo(form.get()));
        EXPECT_FALSE(bar.isVisibleTo(form.get()));
        EXPECT_EQ(bar.ProgressPicture().size(), QSize(16, 16));
        EXPECT_EQ(bar.BackPicture().size(), QSize(405, 16));
        EXPECT_EQ(bar.ImageRepStep(), 4);
        EXPECT_EQ(bar.BackColour(), platform::RgbColor(0, 0, 64));
        EXPECT_EQ(bar.Value(), 50);
        EXPECT_EQ(bar.Min(), 0);
        EXPECT_EQ(bar.Max(), 100);
    }
}

TEST_F(SelfUpdate, TheUpdatePanelsShowTwoRowsWithEmptyBarsAndHideTheThird)
{
    struct Case {
        void (ui::frmLumivaneTestAccess::*show)();
        QString first;
        QString second;
    };
    const Case cases[] = {
        {&ui::frmLumivaneTestAccess::ShowProgramUpdatePanel, "Downloading Program Files", "Installing Program Files"},
        {&ui::frmLumivaneTestAccess::ShowFirmwareUpdatePanel, "Downloading Firmware", "Installing Firmware"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        // What an earlier run left behind.
        for (int i = 0; i < 3; ++i) {
            access().lblProgress(i).SetCaption(QStringLiteral("stale"));
            access().lblProgress(i).show();
            access().Progress(i).SetValue(70);
            access().Progress(i).show();
        }
        ui::frmLumivaneTestAccess a = access();
        (a.*c.show)();
        EXPECT_EQ(access().lblCaption().Caption(), "Checking for Updates ...");
        EXPECT_TRUE(access().lblCaption().isVisibleTo(form.get()));
        const QString texts[] = {c.first, c.second, QString()};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(access().lblProgress(i).Caption(), texts[i]);
            EXPECT_EQ(access().lblProgress(i).isVisibleTo(form.get()), i < 2);
            EXPECT_EQ(access().Progress(i).isVisibleTo(form.get()), i < 2);
            EXPECT_EQ(access().Progress(i).Value(), 0);
        }
        access().HideProgressPanel();
        EXPECT_FALSE(access().lblCaption().isVisibleTo(form.get()));
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(access().lblProgress(i).isVisibleTo(form.get()));
            EXPECT_FALSE(access().Progress(i).isVisibleTo(form.get()));
        }
    }
}

TEST_F(SelfUpdate, TheDownloadBarShowsTheShareReceivedRoundedHalfToEven)
{
    struct Case {
        int32_t bytes;
        int32_t total;
        int32_t percent;
    };
    const Case cases[] = {
        {2049, 4096, 50}, {1, 8, 12}, {3, 8, 38}, {5000, 4096, 100}, {4096, 4096, 100}, {0, 4096, 0}, {100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " of " << c.total);
        access().Progress(0).SetValue(77);
        modLumivane.Update.DownloadTotal = c.total;
        access().HTTP_Progress(c.bytes);
        EXPECT_EQ(access().Progress(0).Value(), c.percent);
    }
}

TEST_F(SelfUpdate, ListsAreFetchedInTheirLanguageAndReplaceEarlierEntries)
{
    Publish("lumivane/DE/program.txt", "$Lumivane.exe, 1.2.3, 4096\r\njunk\r\n$Lumivane.chm,2024-03-11\r\n$../evil.exe,9.9.9,1\r\n");
    Publish("lumivane/EN/firmware.txt", "@PKG_EN.fyx,1.3.0,2024-03-01,1000\r\nFixes\r\n");
    Publish("lumivane/DE/firmware.txt", "@PKG_DE.fyx,1.4.0,2024-04-01,2000\r\n");
    ModLumivane& s = modLumivane;
    s.Settings.LanguageIndex = FindLanguage("DE");
    s.ProgramList.URL = server->Server() + "/lumivane/\?\?/program.txt";
    s.FirmwareList.URL = server->Server() + "/lumivane/\?\?/firmware.txt";
    s.ProgramList.Entries = {ProgramListEntry{"old.exe", "$old.exe", 1, "0.0.1", true}};

    ASSERT_EQ(access().FetchProgramList(), HttpStatus::ReplyTaken);
    EXPECT_EQ(access().HTTP(), nullptr);
    ASSERT_EQ(s.ProgramList.Count(), 2);
    EXPECT_EQ(s.ProgramList.Entries[0].FileName, "Lumivane.exe");
    EXPECT_EQ(s.ProgramList.Entries[0].Size, 4096);
    EXPECT_EQ(s.ProgramList.Entries[1].LocalName, "$Lumivane.chm");
    EXPECT_EQ(s.ProgramList.Entries[1].Version, "2024-03-11");
    EXPECT_EQ(s.ProgramList.Server, server->Server());
    EXPECT_EQ(s.ProgramList.Path, "/lumivane/DE");
    EXPECT_EQ(s.ProgramList.File, "/program.txt");

    // The unit's language decides the firmware list; English while it is unknown.
    s.Unit.UnitLanguageIndex = kUnknownLanguage;
    ASSERT_EQ(access().FetchFirmwareList(), HttpStatus::ReplyTaken);
    ASSERT_EQ(s.FirmwareList.Count(), 1);
    EXPECT_EQ(s.FirmwareList.Entries[0].BaseName, "PKG_EN");
    EXPECT_EQ(s.FirmwareList.Entries[0].Notes, "Fixes\r\n\r\n");
    EXPECT_EQ(s.FirmwareList.Path, "/lumivane/EN");

    s.Unit.UnitLanguageIndex = FindLanguage("DE");
    ASSERT_EQ(access().FetchFirmwareList(), HttpStatus::ReplyTaken);
    ASSERT_EQ(s.FirmwareList.Count(), 1);
    EXPECT_EQ(s.FirmwareList.Entries[0].BaseName, "PKG_DE");
    EXPECT_EQ(s.FirmwareList.Entries[0].Major, 1);
    EXPECT_EQ(s.FirmwareList.Entries[0].Minor, 4);
    EXPECT_EQ(access().HTTP(), nullptr);
}

TEST_F(SelfUpdate, AListThatCannotBeFetchedLeavesBothListsEmptyWithTheClientsStatus)
{
    Publish("program.txt", "$Lumivane.exe,1.2.3,4096\r\n");
    Publish("firmware.txt", "@PKG_EN.fyx,1.3.0,2024-03-01,1000\r\n");
    // Far longer than any list: a single entry whose name goes on for megabytes.
    Publish("huge/program.txt", "$Lumivane" + QByteArray(4 << 20, 'x') + ".exe,9.9.9,1\r\n");
    Publish("huge/firmware.txt", "@PKG" + QByteArray(4 << 20, 'x') + ".fyx,9.9.9,2024-03-01,1\r\n");
    HttpTestServer guarded(site.path(), QStringLiteral("user:secret"));
    ASSERT_TRUE(guarded.IsRunning()) << guarded.Error().toStdString();
    RefusingPort refusing;

    struct Case {
        const char* name;
        QString folder; // the location without the list's file name
        HttpStatus status;
        int32_t entries;
    };
    const Case cases[] = {
        {"answered", server->Server(), HttpStatus::ReplyTaken, 1},
        {"no such list (404 page)", server->Server() + "/missing", HttpStatus::Failed, 0},
        {"no credentials (401 page)", guarded.Server(), HttpStatus::Unauthorised, 0},
        {"with credentials", "user:secret@" + guarded.Server(), HttpStatus::ReplyTaken, 1},
        {"refused connection", refusing.Server(), HttpStatus::Failed, 0},
        {"a reply longer than a list may be", server->Server() + "/huge", HttpStatus::ReplyTaken, 0},
        {"no server in the location", "", HttpStatus::ReplyTaken, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModLumivane& s = modLumivane;
        s.ProgramList.Entries = {ProgramListEntry{"old.exe", "$old.exe", 1, "0.0.1", true}};
        s.FirmwareList.Entries = {FirmwareListEntry{}};
        s.ProgramList.URL = c.folder.isEmpty() ? QStringLiteral("program.txt") : c.folder + "/program.txt";
        s.FirmwareList.URL = c.folder.isEmpty() ? QStringLiteral("firmware.txt") : c.folder + "/firmware.txt";
        EXPECT_EQ(access().FetchProgramList(), c.status);
        EXPECT_EQ(s.ProgramList.Count(), c.entries);
        EXPECT_EQ(access().FetchFirmwareList(), c.status);
        EXPECT_EQ(s.FirmwareList.Count(), c.entries);
        EXPECT_EQ(access().HTTP(), nullptr);
    }
}

TEST_F(SelfUpdate, FilesAreNewerByTheProgramsVersionTheLibrarysVersionOrTheirDate)
{
    ModLumivane& s = modLumivane;
    s.Unit.DllMajor = 2;
    s.Unit.DllMinor = 0;
    s.Unit.DllBuild = 5;
    WriteProgramFile("help.chm", "help");
    ASSERT_TRUE(SetFileModifiedTime(ProgramFile("help.chm"), QDateTime(QDate(2024, 3, 10), QTime(18, 30))));

    struct Case {
        QString line;
        bool newer;
    };
    const Case cases[] = {
        {"$Lumivane.exe," + OwnProgramVersion(), false},
        {"$Lumivane.exe," + NewerProgramVersion(), true},
        {"$tool.ExE,0.0.1", false},
        {"$Lumivane.dll,2.0.5", false},
        {"$Lumivane.dll,2.1.0", true},
        {"$help.chm,2024-03-10", false},
        {"$help.chm,2024-03-11", true},
        {"$missing.txt,2000-01-01", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        s.ProgramList.Entries = updates::ParseProgramList(c.line);
        EXPECT_EQ(access().IsNewProgramAvailable(), c.newer);
        EXPECT_EQ(s.ProgramList.Entries[0].NeedsUpdate, c.newer);
    }

    // Every mark is rewritten; one newer entry is enough.
    QString all;
    for (const Case& c : cases)
        all += c.line + "\r\n";
    s.ProgramList.Entries = updates::ParseProgramList(all);
    MarkAll();
    EXPECT_TRUE(access().IsNewProgramAvailable());
    for (qsizetype i = 0; i < s.ProgramList.Entries.size(); ++i)
        EXPECT_EQ(s.ProgramList.Entries[i].NeedsUpdate, cases[i].newer) << i;
}

TEST_F(SelfUpdate, TheQuestionListsTheMarkedFilesAndOnlyYesAgrees)
{
    modLumivane.ProgramList.Entries =
        updates::ParseProgramList("$Lumivane.exe,9.0.0\r\n$same.dll,1.0.0\r\n$help.chm,2024-03-11\r\n");
    MarkAll();
    modLumivane.ProgramList.Entries[1].NeedsUpdate = false;

    struct Case {
        std::optional<QString> answer; // none: the close box
        bool agreed;
    };
    const Case cases[] = {{"Yes", true}, {"No", false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or("close box").toStdString());
        voice->Phrases.clear();
        testsupport::MessageBoxAnswerer answers;
        if (c.answer)
            answers.ClickButton(*c.answer);
        else
            answers.CloseWindow();
        EXPECT_EQ(access().AskProgramUpdate(), c.agreed);
        ASSERT_EQ(answers.Shown().size(), 1);
        EXPECT_EQ(answers.Shown()[0].Title, "Lumivane Update");
        EXPECT_EQ(answers.Shown()[0].Prompt,
                  "A newer version of this program is available.\r\n\r\n"
                  "Lumivane.exe  v9.0.0\r\n"
                  "help.chm   2024-03-11\r\n"
                  "\r\nDo you wish to download and install?");
        EXPECT_EQ(answers.Shown()[0].Buttons, QStringList({"Yes", "No"}));
        EXPECT_EQ(voice->Said(), QStringList{"A newer version of this program is available ... do you wish to download and install?"});
    }
}

TEST_F(SelfUpdate, DownloadsUnderDollarNamesAdvancesTheInstallBarWritesTheScriptAndStartsComspec)
{
    const QByteArray program = QByteArray(kLargeFile, 'P') + kNewBuild;
    Publish("lumivane/Lumivane.exe", program);
    Publish("lumivane/help.chm", "new help");
    FetchProgramList("$Lumivane.exe," + NewerProgramVersion().toLatin1() + "," + QByteArray::number(program.size())
                     + "\r\n$help.chm, 2024-03-11, 8\r\n$unmarked.txt, 2024-03-11, 1\r\n");
    MarkAll();
    modLumivane.ProgramList.Entries[2].NeedsUpdate = false;
    // An earlier attempt's download, longer than the new one.
    WriteProgramFile("$help.chm", "an older, longer download");
    WriteProgramFile("help.chm", "installed help");
    UseRecordingComspec();
    voice->Phrases.clear();

    testsupport::MessageBoxAnswerer answers;
    answers.ClickButton("Ok");
    bool result = false;
    const QList<int> downloadBar = DownloadBarDuring([&] { result = access().DownloadAndInstallProgram(); });
    ASSERT_TRUE(result);

    EXPECT_EQ(ReadProgramFile("$Lumivane.exe"), program);
    EXPECT_EQ(ReadProgramFile("$help.chm"), "new help");
    EXPECT_EQ(ReadProgramFile("help.chm"), "installed help");
    EXPECT_FALSE(QFile::exists(ProgramFile("$unmarked.txt")));
    EXPECT_EQ(QFileInfo(ProgramFile("$help.chm")).lastModified(), QDateTime(QDate(2024, 3, 11), QTime(0, 0)));
    EXPECT_NE(QFileInfo(ProgramFile("$Lumivane.exe")).lastModified().date(), QDate(2024, 3, 11));
    EXPECT_TRUE(QFileInfo(ProgramFile("$Lumivane.exe")).isExecutable());

    // The download bar follows each file in pieces and ends full.
    ASSERT_FALSE(downloadBar.isEmpty());
    EXPECT_EQ(downloadBar.last(), 100);
    EXPECT_TRUE(std::any_of(downloadBar.begin(), downloadBar.end(), [](int v) { return v > 0 && v < 100; }));
    EXPECT_EQ(pauses, (QList<std::pair<int, int>>{{250, 9}, {250, 18}, {250, 27}, {250, 36}, {250, 45},
                                                   {250, 54}, {250, 63}, {250, 72}, {250, 81}, {250, 90},
                                                   {1000, 100}}));
    EXPECT_EQ(access().HTTP(), nullptr);

    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown()[0].Title, "Lumivane Update");
    EXPECT_EQ(answers.Shown()[0].Prompt, "Program downloaded and installed successfully ...\r\n\r\nPress Ok to Run the New Version.");
    EXPECT_EQ(voice->Said(), QStringList({"Downloading new program ...", "Installling new program ...",
                                          "Program downloaded and installed successfully ... Press Ok to run the new version"}));

    // COMSPEC ran the script written into the program folder.
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(scratch.filePath("args.txt")); }));
    const QString folder = programDir.path();
    EXPECT_EQ(QString::fromLocal8Bit(platform::ReadWholeFile(scratch.filePath("args.txt")).value_or("")),
              "/C\n" + folder + "/WebUpdate.bat\n");
    EXPECT_EQ(platform::ReadWholeFile(scratch.filePath("script.bat")),
              updates::UpdateScriptText(modLumivane.ProgramList.Entries, folder, "Lumivane"));
    EXPECT_TRUE(ReadProgramFile("WebUpdate.bat").contains("RENAME \"" + QFile::encodeName(folder) + "/$help.chm\" \"help.chm\""));
}

TEST_F(SelfUpdate, AFailedDownloadWritesNoScriptLeavesTheProgramAndStillFetchesTheRest)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool secondArrives;
    };
    RefusingPort refusing;
    const Case cases[] = {
        {"an empty reply", [&] { Publish("lumivane/a.txt", ""); }, true},
        {"a download name taken by a folder", [&] { ASSERT_TRUE(QDir(programDir.path()).mkdir("$a.txt")); }, true},
        {"an unreachable server", [&] { modLumivane.ProgramList.Server = refusing.Server(); }, false},
        {"a disk that refuses writes", [] { platform::FailFileWritesAfter(0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Publish("lumivane/a.txt", "new a");
        Publish("lumivane/b.txt", "new b");
        FetchProgramList("$a.txt,2024-03-11,5\r\n$b.txt,2024-03-11,5\r\n");
        MarkAll();
        WriteProgramFile("a.txt", "installed a");
        UseRecordingComspec();
        c.arrange();
        pauses.clear();

        testsupport::MessageBoxAnswerer answers;
        EXPECT_FALSE(access().DownloadAndInstallProgram());
        EXPECT_FALSE(QFile::exists(ProgramFile("WebUpdate.bat")));
        EXPECT_EQ(ReadProgramFile("a.txt"), "installed a");
        EXPECT_FALSE(QFileInfo(ProgramFile("$a.txt")).isFile()); // no partial download either
        EXPECT_EQ(QFile::exists(ProgramFile("$b.txt")), c.secondArrives);
        EXPECT_TRUE(pauses.isEmpty());
        EXPECT_TRUE(answers.Shown().isEmpty());
        EXPECT_EQ(access().HTTP(), nullptr);
        EXPECT_EQ(access().Progress(0).Value(), 100);
        QThread::msleep(50);
        EXPECT_FALSE(QFile::exists(scratch.filePath("args.txt")));

        QDir(programDir.path()).rmdir("$a.txt");
        QFile::remove(ProgramFile("$a.txt"));
        QFile::remove(ProgramFile("$b.txt"));
        platform::FailFileWritesAfter(std::nullopt);
    }
}

TEST_F(SelfUpdate, AListedProgramIsInstalledByTheBundledInterpreterAfterTheOldOneEndsAndStarts)
{
    ASSERT_TRUE(QFile::copy(INTERPRETER_PATH, ProgramFile("cmd.exe")));
    StartOldProgram();
    QByteArray newProgram = platform::ReadWholeFile(STANDIN_PROGRAM_PATH).value_or("");
    ASSERT_FALSE(newProgram.isEmpty());
    newProgram += kNewBuild + QByteArray(kLargeFile, '\0');
    Publish("lumivane/Lumivane.exe", newProgram);

    access().ShowProgramUpdatePanel();
    FetchProgramList("$Lumivane.exe, " + NewerProgramVersion().toLatin1() + ", " + QByteArray::number(newProgram.size()) + "\r\n");
    ASSERT_TRUE(access().IsNewProgramAvailable());
    testsupport::MessageBoxAnswerer answers;
    answers.ClickButton("Yes").ClickButton("Ok");
    ASSERT_TRUE(access().AskProgramUpdate());
    bool result = false;
    const QList<int> downloadBar = DownloadBarDuring([&] { result = access().DownloadAndInstallProgram(); });
    ASSERT_TRUE(result);
    EXPECT_TRUE(std::any_of(downloadBar.begin(), downloadBar.end(), [](int v) { return v > 0 && v < 100; }));
    EXPECT_EQ(access().Progress(1).Value(), 100);

    // While the old program runs its file stays.
    QThread::msleep(300);
    EXPECT_TRUE(QFile::exists(ProgramFile("WebUpdate.bat")));
    EXPECT_FALSE(ReadProgramFile("Lumivane.exe").contains(kNewBuild));

    WriteProgramFile("stop", "");
    ASSERT_TRUE(oldProgram->waitForFinished(5000));
    QFile::remove(ProgramFile("stop"));
    ASSERT_TRUE(WaitFor([&] { return !QFile::exists(ProgramFile("WebUpdate.bat")); }));
    EXPECT_EQ(ReadProgramFile("Lumivane.exe"), newProgram);
    EXPECT_EQ(QDir(programDir.path()).entryList({"$*"}), QStringList());
    ASSERT_TRUE(WaitFor([&] { return StartedPrograms().size() == 2; }));
    EXPECT_EQ(StartedPrograms()[1], QDir(programDir.path()).canonicalPath());
}

} // namespace
