// Risk: the self-update installs a failed download, replaces files while the old program runs, reports success without
// starting the script, or fails from a folder whose name the ANSI code page cannot spell.
#include "SelfUpdateRun.h"

#include <ostream>
#include <string>

using testsupport::WaitFor;

namespace {

// A marker appended to new program bytes, so a file's contents show whether the new build replaced
// it.
const QByteArray kNewBuild = "\nNEW BUILD\n";
// More than one of the HTTP client's pieces, so the download bar moves in steps.
constexpr qsizetype kLargeFile = 600000;
// The prompt that ends a run started without a unit once no program update is offered.
const QString kNeverSeen = QStringLiteral("The unit must be connected at least once before checking for updates.\r\n"
                                          "Please turn on the unit and try again.");

// One build above the running program, so a list naming it counts as newer.
QString NewerProgramVersion()
{
    Version newer = ui::OwnVersion();
    ++newer.Build;
    return newer.Text();
}

TEST_F(SelfUpdate, FilesAreNewerByTheProgramsVersionTheLibrarysVersionOrTheirDate)
{
    // The installed help file is dated 2024-03-10. A listed 2024-03-10 is therefore not newer,
    // while 2024-03-11 is.
    WriteDatedProgramFile("help.chm", "help", QDate(2024, 3, 10));
    Start();
    // The simulated driver library is version 1.4.2.
    const QString notNewer = "$Lumivane.exe," + OwnProgramVersion()
                             + "\r\n$tool.ExE,0.0.1\r\n"
                               "$Lumivane.dll,1.4.2\r\n$help.chm,2024-03-10\r\n";
    const QString newer = "$Lumivane.exe," + NewerProgramVersion()
                          + "\r\n$Lumivane.dll,1.5.0\r\n"
                            "$help.chm,2024-03-11\r\n$missing.txt,2000-01-01\r\n";

    PublishProgramList(notNewer.toLatin1());
    messages.ClickButton("Ok");
    RunUpdate();
    // With nothing newer there is no program question. The only box is the never-seen prompt,
    // answered with Ok.
    EXPECT_EQ(Prompts(messages.Shown()), QStringList{kNeverSeen}) << "no program update offered";

    // Eight entries: the first four are from notNewer and the last four are newer. The marks below
    // follow this order.
    PublishProgramList((notNewer + newer).toLatin1());
    messages.CloseWindow();
    RunUpdate();
    // The record spans both runs: box 0 is the first run's prompt and box 1 this run's question.
    ASSERT_EQ(messages.Shown().size(), 2);
    // mid(2, 4) skips the intro line and the blank line. Versioned files read "name  vX" and dated
    // ones "name   date".
    EXPECT_EQ(messages.Shown()[1].Prompt.split("\r\n").mid(2, 4),
              QStringList({"Lumivane.exe  v" + NewerProgramVersion(), "Lumivane.dll  v1.5.0", "help.chm   2024-03-11",
                           "missing.txt   2000-01-01"}));
    QList<bool> marks;
    for (const ProgramListEntry& entry : modLumivane.ProgramList.Entries)
        marks.append(entry.NeedsUpdate);
    EXPECT_EQ(marks, QList<bool>({false, false, false, false, true, true, true, true}));
}

TEST_F(SelfUpdate, TheQuestionListsTheNewerFilesAndOnlyYesAgrees)
{
    // Only Lumivane.exe and help.chm appear in the question checked below.
    PublishProgramList("$Lumivane.exe,9.0.0\r\n$same.dll,1.0.0\r\n$help.chm,2024-03-11\r\n");
    Start();

    struct Case {
        std::optional<QString> answer; // none: the close box
        bool agreed;
    };
    // std::nullopt stands for the close box, which must not count as agreement.
    const Case cases[] = {{"Yes", true}, {"No", false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or("close box").toStdString());
        voice->Phrases.clear();
        testsupport::MessageBoxAnswerer answers;
        if (c.answer)
            answers.ClickButton(*c.answer);
        else
            answers.CloseWindow();
        if (c.agreed)
            answers.ClickButton("Ok"); // the files are not on the site
        RunUpdate();
        // An accepted update adds the failure box, because the listed files are missing from the
        // site.
        ASSERT_EQ(answers.Shown().size(), c.agreed ? 2 : 1);
        EXPECT_EQ(answers.Shown()[0].Title, "Lumivane Update");
        EXPECT_EQ(answers.Shown()[0].Prompt, "A newer version of this program is available.\r\n\r\n"
                                             "Lumivane.exe  v9.0.0\r\n"
                                             "help.chm   2024-03-11\r\n"
                                             "\r\nDo you wish to download and install?");
        EXPECT_EQ(answers.Shown()[0].Buttons, QStringList({"Yes", "No"}));
        // Said() holds only asynchronous phrases. Index 1 is the spoken form of the question.
        EXPECT_EQ(voice->Said().value(1),
                  "A newer version of this program is available ... do you wish to download and install?");
        EXPECT_EQ(voice->Said().contains("Downloading new program ..."), c.agreed);
        if (!c.agreed) {
            EXPECT_EQ(voice->Said().last(), "No problem ... you can always download it at a later time");
        }
        // The window stays 197 px high after each answer.
        EXPECT_EQ(form->height(), 197);
    }
}

TEST_F(SelfUpdate, DownloadsUnderDollarNamesAdvancesTheInstallBarWritesTheScriptAndStartsComspec)
{
    // Larger than one piece of the client's transfer, so the download bar takes intermediate
    // values.
    const QByteArray program = QByteArray(kLargeFile, 'P') + kNewBuild;
    WriteSiteFile("prog/Lumivane.exe", program);
    WriteSiteFile("prog/help.chm", "new help");
    PublishProgramList("$Lumivane.exe," + NewerProgramVersion().toLatin1() + "," + QByteArray::number(program.size())
                       + "\r\n$help.chm, 2024-03-11, 8\r\n$current.txt, 2024-03-11, 1\r\n");
    // An earlier attempt's download, longer than the new one.
    WriteProgramFile("$help.chm", "an older, longer download");
    // Installed help is older than the listed 2024-03-11, so it is downloaded.
    WriteDatedProgramFile("help.chm", "installed help", QDate(2024, 3, 10));
    // current.txt is newer than its listing, so no "$current.txt" is fetched.
    WriteDatedProgramFile("current.txt", "up to date", QDate(2024, 3, 12));
    UseRecordingComspec();
    Start();

    // Yes accepts the question, and Ok dismisses the success box.
    messages.ClickButton("Yes").ClickButton("Ok");
    const QList<int> downloadBar = DownloadBarDuringRun();
    EXPECT_EQ(endings, QList<int>{0}) << "the program ends for the script to replace it";
    // Ending, it no longer polls the unit or answers the mouse.
    unit.ClearLog();
    Poll();
    EXPECT_EQ(unit.Log(), QStringList());
    EXPECT_FALSE(KeysReact());

    EXPECT_EQ(ReadProgramFile("$Lumivane.exe"), program);
    EXPECT_EQ(ReadProgramFile("$help.chm"), "new help");
    // The installed help stays as it was. Downloads wait under "$" names for the script.
    EXPECT_EQ(ReadProgramFile("help.chm"), "installed help");
    EXPECT_FALSE(QFile::exists(ProgramFile("$current.txt")));
    // A dated entry gets its listed date at midnight as the file time. The versioned program keeps
    // the time of download.
    EXPECT_EQ(QFileInfo(ProgramFile("$help.chm")).lastModified(), QDateTime(QDate(2024, 3, 11), QTime(0, 0)));
    EXPECT_NE(QFileInfo(ProgramFile("$Lumivane.exe")).lastModified().date(), QDate(2024, 3, 11));
    EXPECT_TRUE(QFileInfo(ProgramFile("$Lumivane.exe")).isExecutable());

    // The download bar follows each file in pieces and ends full.
    ASSERT_FALSE(downloadBar.isEmpty());
    EXPECT_EQ(downloadBar.last(), 100);
    EXPECT_TRUE(std::any_of(downloadBar.begin(), downloadBar.end(), [](int v) { return v > 0 && v < 100; }));
    // Ten 250 ms pauses raise the install bar by 9 each, reaching 90, then a 1000 ms pause comes
    // with the bar at 100.
    EXPECT_EQ(pauses, (QList<std::pair<int, int>>{{250, 9},
                                                  {250, 18},
                                                  {250, 27},
                                                  {250, 36},
                                                  {250, 45},
                                                  {250, 54},
                                                  {250, 63},
                                                  {250, 72},
                                                  {250, 81},
                                                  {250, 90},
                                                  {1000, 100}}));

    ASSERT_EQ(messages.Shown().size(), 2);
    EXPECT_EQ(messages.Shown()[1].Title, "Lumivane Update");
    EXPECT_EQ(messages.Shown()[1].Prompt,
              "Program downloaded and installed successfully ...\r\n\r\nPress Ok to Run the New Version.");
    // mid(2) skips the earlier phrases, which include the spoken question at index 1.
    EXPECT_EQ(voice->Said().mid(2),
              QStringList({"Downloading new program ...", "Installling new program ...",
                           "Program downloaded and installed successfully ... Press Ok to run the new version"}));

    // COMSPEC ran the script written into the program folder.
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(scratch.filePath("args.txt")); }));
    const QString folder = programFolder;
    // printf writes one argument per line: "/C" and then the script's full path.
    EXPECT_EQ(QString::fromLocal8Bit(platform::ReadWholeFile(scratch.filePath("args.txt")).value_or("")),
              "/C\n" + folder + "/WebUpdate.bat\n");
    EXPECT_EQ(platform::ReadWholeFile(scratch.filePath("script.bat")),
              updates::UpdateScriptText(modLumivane.ProgramList.Entries, folder, "Lumivane"));
    // The script renames each "$" download to its installed name.
    EXPECT_TRUE(ReadProgramFile("WebUpdate.bat")
                    .contains("RENAME \"" + QFile::encodeName(folder) + "/$help.chm\" \"help.chm\""));
}

TEST_F(SelfUpdate, AFailedDownloadWritesNoScriptLeavesTheProgramAndStillFetchesTheRest)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool secondArrives;
        bool siteGoesAwayAtTheQuestion = false;
    };
    // Per case: an empty reply and a folder in the way fail only "a", so "b" still arrives.
    // Refused writes and a server gone at the question fail both files.
    const Case cases[] = {
        {"an empty reply", [&] { WriteSiteFile("prog/a.txt", ""); }, true},
        {"a download name taken by a folder", [&] { ASSERT_TRUE(QDir(programFolder).mkdir("$a.txt")); }, true},
        {"a disk that refuses writes", [] { platform::FailFileWritesAfter(0); }, false},
        {"an unreachable server", [] {}, false, true},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewritten each case because the empty-reply case overwrites "a".
        WriteSiteFile("prog/a.txt", "new a");
        WriteSiteFile("prog/b.txt", "new b");
        PublishProgramList("$a.txt,2024-03-11,5\r\n$b.txt,2024-03-11,5\r\n");
        WriteDatedProgramFile("a.txt", "installed a", QDate(2024, 3, 10));
        UseRecordingComspec();
        // Runs after the common setup, so its change takes effect over it.
        c.arrange();
        pauses.clear();

        testsupport::MessageBoxAnswerer answers;
        answers.ClickButton("Yes").ClickButton("Ok");
        if (c.siteGoesAwayAtTheQuestion)
            answers.InspectEachWindow([&](QWidget&) { server.reset(); });
        RunUpdate();
        EXPECT_EQ(Prompts(answers.Shown()).value(1), kProgramUpdateFailed);
        EXPECT_TRUE(endings.isEmpty()) << "the program goes on";
        EXPECT_FALSE(QFile::exists(ProgramFile("WebUpdate.bat")));
        EXPECT_EQ(ReadProgramFile("a.txt"), "installed a");
        // Checks isFile rather than exists, because in the folder case "$a.txt" is a directory.
        EXPECT_FALSE(QFileInfo(ProgramFile("$a.txt")).isFile()); // no partial download either
        EXPECT_EQ(QFile::exists(ProgramFile("$b.txt")), c.secondArrives);
        EXPECT_TRUE(pauses.isEmpty());
        // The download bar still ends full after a failure.
        EXPECT_EQ(Control<controls::QXProgress>("Progress_0").Value(), 100);
        // Gives a started interpreter time to write args.txt, so its absence shows none was run.
        QThread::msleep(50);
        EXPECT_FALSE(QFile::exists(scratch.filePath("args.txt")));

        // Undoes whatever the case's arrange created and lifts the write failure before the next
        // case.
        QDir(programFolder).rmdir("$a.txt");
        QFile::remove(ProgramFile("$a.txt"));
        QFile::remove(ProgramFile("$b.txt"));
        platform::FailFileWritesAfter(std::nullopt);
    }
}

// A program folder inside the test's folder: a home folder's name need not
// have an ANSI spelling.
struct ProgramFolderCase {
    const char* name;
    const char* path; // UTF-8, relative to the test's folder
};

// Lets GoogleTest print a case by its name.
void PrintTo(const ProgramFolderCase& folder, std::ostream* out)
{
    *out << folder.name;
}

class SelfUpdateInFolder : public SelfUpdate, public ::testing::WithParamInterface<ProgramFolderCase> {
protected:
    void SetUp() override
    {
        // programFolder is replaced before the base SetUp runs, so that setup already uses this
        // case's folder.
        programFolder = QDir(programDir.path()).filePath(QString::fromUtf8(GetParam().path));
        // mkpath creates the whole nested path, including any non-ANSI parts.
        ASSERT_TRUE(QDir().mkpath(programFolder));
        SelfUpdate::SetUp();
    }
};

TEST_P(SelfUpdateInFolder, AListedProgramIsInstalledByTheBundledInterpreterAfterTheOldOneEndsAndStarts)
{
    // SetUp unsets COMSPEC, so the run has only this copied interpreter in the program folder.
    ASSERT_TRUE(QFile::copy(INTERPRETER_PATH, ProgramFile("cmd.exe")));
    StartOldProgram();
    QByteArray newProgram = platform::ReadWholeFile(STANDIN_PROGRAM_PATH).value_or("");
    ASSERT_FALSE(newProgram.isEmpty());
    // The new build is the old runnable bytes plus the marker and padding, so it still runs and is
    // downloaded in pieces.
    newProgram += kNewBuild + QByteArray(kLargeFile, '\0');
    WriteSiteFile("prog/Lumivane.exe", newProgram);
    PublishProgramList("$Lumivane.exe, " + NewerProgramVersion().toLatin1() + ", "
                       + QByteArray::number(newProgram.size()) + "\r\n");
    Start();

    messages.ClickButton("Yes").ClickButton("Ok");
    const QList<int> downloadBar = DownloadBarDuringRun();
    EXPECT_EQ(endings, QList<int>{0});
    EXPECT_TRUE(std::any_of(downloadBar.begin(), downloadBar.end(), [](int v) { return v > 0 && v < 100; }));
    EXPECT_EQ(Control<controls::QXProgress>("Progress_1").Value(), 100);

    // While the old program runs its file stays.
    QThread::msleep(300);
    EXPECT_TRUE(QFile::exists(ProgramFile("WebUpdate.bat")));
    EXPECT_FALSE(ReadProgramFile("Lumivane.exe").contains(kNewBuild));

    // The "stop" file ends the old program. It is then removed so the new program is not stopped
    // too.
    WriteProgramFile("stop", "");
    ASSERT_TRUE(oldProgram->waitForFinished(5000));
    QFile::remove(ProgramFile("stop"));
    // The script's file disappearing marks the end of the replacement.
    ASSERT_TRUE(WaitFor([&] { return !QFile::exists(ProgramFile("WebUpdate.bat")); }));
    EXPECT_EQ(ReadProgramFile("Lumivane.exe"), newProgram);
    EXPECT_EQ(QDir(programFolder).entryList({"$*"}), QStringList());
    ASSERT_TRUE(WaitFor([&] { return StartedPrograms().size() == 2; }));
    // The second logged start names the program folder, in canonical form.
    EXPECT_EQ(StartedPrograms()[1], QDir(programFolder).canonicalPath());
}

// Three program folders: the test's own folder and two whose names fall outside the ANSI code
// page.
INSTANTIATE_TEST_SUITE_P(Folders, SelfUpdateInFolder,
                         ::testing::Values(ProgramFolderCase{"TheTestsFolder", ""},
                                           ProgramFolderCase{"UnderACyrillicName", "\u0438\u0432\u0430\u043d/Lumivane"},
                                           ProgramFolderCase{"UnderAChineseName", "\u738b\u5c0f\u660e/Lumivane"}),
                         [](const ::testing::TestParamInfo<ProgramFolderCase>& folder) {
                             // Each test name is taken from its case's name.
                             return std::string(folder.param.name);
                         });

} // namespace
