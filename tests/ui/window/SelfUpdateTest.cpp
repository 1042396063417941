// Risk: the progress panel sits wrong or shows stale rows, a list fetch keeps old entries or asks for the wrong language, or the self-update installs a failed download, replaces files while the old program runs, or reports success without starting the script.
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
#include "platform/core/StreamedFile.h"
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

using testsupport::WaitFor;

namespace {

const QByteArray kNewBuild = "\nNEW BUILD\n";
// More than one of the HTTP client's pieces, so the download bar moves in steps.
constexpr qsizetype kLargeFile = 600000;
const QString kNoNewerFirmware = QStringLiteral("There are no new updates available");
const QString kNeverSeen = QStringLiteral("The unit must be connected at least once before checking for updates.\r\n"
                                          "Please turn on the unit and try again.");
const QString kProgramUpdateFailed = QStringLiteral("Error updating program!");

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
        ASSERT_TRUE(WaitFor([&] { return StartedPrograms().size() == 1; }));
    }

    QTemporaryDir scratch;
    std::unique_ptr<QProcess> oldProgram;
    // Each pause of the install: its length and the install bar's value then.
    QList<std::pair<int, int>> pauses;
};

TEST_F(SelfUpdate, ThePanelLiesBelowTheLcdWithItsDesignedBarsAndIsHiddenAtLoad)
{
    Start();
    const auto& caption = Control<controls::UnicodeLabel>("lblCaption");
    EXPECT_EQ(caption.pos(), QPoint(65, 200));
    EXPECT_FALSE(caption.isVisibleTo(form.get()));
    EXPECT_TRUE(caption.Transparent());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& label = Control<controls::UnicodeLabel>(QStringLiteral("lblProgress_%1").arg(i));
        EXPECT_EQ(label.pos(), QPoint(65, 240 + 75 * i));
        EXPECT_TRUE(label.Transparent());
        EXPECT_FALSE(label.isVisibleTo(form.get()));
        const auto& bar = Control<controls::QXProgress>(QStringLiteral("Progress_%1").arg(i));
        EXPECT_EQ(bar.pos(), QPoint(85, 265 + 75 * i));
        EXPECT_EQ(bar.width(), resources::kUnitWidth - 175);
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

// Each run empties the panel first; the firmware and the program update show
// their two rows with empty bars and hide the third, whatever an earlier run
// left there.
TEST_F(SelfUpdate, TheUpdatePanelsShowTwoRowsWithEmptyBarsAndHideTheThird)
{
    WriteSiteFile("fw/list_EN.txt", "@LV130_EN.fyx, 1.3.0, 2024-03-09, 1000\r\n");
    StartWithUnit();
    for (int i = 0; i < 3; ++i) {
        auto& label = Control<controls::UnicodeLabel>(QStringLiteral("lblProgress_%1").arg(i));
        label.SetCaption(QStringLiteral("stale"));
        label.show();
        auto& bar = Control<controls::QXProgress>(QStringLiteral("Progress_%1").arg(i));
        bar.SetValue(70);
        bar.show();
    }
    QList<std::pair<QString, bool>> atQuestion;
    messages.InspectEachWindow([&](QWidget&) { atQuestion = Panel(); });
    messages.CloseWindow();
    RunUpdate();
    EXPECT_EQ(atQuestion, (QList<std::pair<QString, bool>>{{"LV130_EN.fyx", true},
                                                           {"Downloading Firmware", true},
                                                           {"0", true},
                                                           {"Installing Firmware", true},
                                                           {"0", true},
                                                           {"", false},
                                                           {"0", false}}));

    // The program's own update, which fails for want of its file.
    PublishProgramList("$missing.txt, 2024-03-11, 8\r\n");
    QList<std::pair<QString, bool>> atStart;
    QList<std::pair<QString, bool>> atDownload;
    voice->Heard = [&](const SpokenPhrase& phrase) {
        if (phrase.Text == "Checking for Updates")
            atStart = Panel();
        else if (phrase.Text == "Downloading new program ...")
            atDownload = Panel();
    };
    messages.InspectEachWindow({});
    messages.ClickButton("Yes").ClickButton("Ok");
    RunUpdate();
    voice->Heard = {};
    EXPECT_EQ(atStart, (QList<std::pair<QString, bool>>{{"Checking for Updates ...", true},
                                                        {"Downloading Firmware", false},
                                                        {"0", false},
                                                        {"Installing Firmware", false},
                                                        {"0", false},
                                                        {"", false},
                                                        {"0", false}}));
    EXPECT_EQ(atDownload, (QList<std::pair<QString, bool>>{{"Checking for Updates ...", true},
                                                           {"Downloading Program Files", true},
                                                           {"0", true},
                                                           {"Installing Program Files", true},
                                                           {"0", true},
                                                           {"", false},
                                                           {"0", false}}));
    EXPECT_EQ(messages.Shown().value(2).Prompt, kProgramUpdateFailed);
}

TEST_F(SelfUpdate, ListsAreFetchedInTheirLanguageAndReplaceEarlierEntries)
{
    WriteSiteFile("lumivane/DE/program.txt",
                  "$Lumivane.exe, 1.2.3, 4096\r\njunk\r\n$Lumivane.chm,2024-03-11\r\n$../evil.exe,9.9.9,1\r\n");
    WriteSiteFile("lumivane/EN/firmware.txt", "@PKG_EN.fyx,1.3.0,2024-03-01,1000\r\nFixes\r\n");
    WriteSiteFile("lumivane/DE/firmware.txt", "@PKG_DE.fyx,1.4.0,2024-04-01,2000\r\n");
    WriteSettingsFor(SiteLocation("lumivane/\?\?/program.txt"), false, {}, {}, "Language=DE\r\n");
    StartWithUnit();
    ModLumivane& s = modLumivane;
    s.ProgramList.Entries = {ProgramListEntry{"old.exe", "$old.exe", 1, "0.0.1", true}};

    // The program's language decides the program list; its newer files are
    // offered, and the question closed.
    messages.CloseWindow();
    RunUpdate();
    ASSERT_EQ(s.ProgramList.Count(), 2);
    EXPECT_EQ(s.ProgramList.Entries[0].FileName, "Lumivane.exe");
    EXPECT_EQ(s.ProgramList.Entries[0].Size, 4096);
    EXPECT_EQ(s.ProgramList.Entries[1].LocalName, "$Lumivane.chm");
    EXPECT_EQ(s.ProgramList.Entries[1].Version, "2024-03-11");
    EXPECT_EQ(s.ProgramList.Server, server->Server());
    EXPECT_EQ(s.ProgramList.Path, "/lumivane/DE");
    EXPECT_EQ(s.ProgramList.File, "/program.txt");
    ASSERT_EQ(messages.Shown().size(), 1);
    EXPECT_TRUE(messages.Shown()[0].Prompt.contains("Lumivane.exe  v1.2.3"));

    // The unit's language decides the firmware list; English while it is unknown.
    s.ProgramList.URL = SiteLocation("prog/list.txt");
    s.FirmwareList.URL = SiteLocation("lumivane/\?\?/firmware.txt");
    s.Unit.UnitLanguageIndex = kUnknownLanguage;
    messages.CloseWindow();
    RunUpdate();
    ASSERT_EQ(s.FirmwareList.Count(), 1);
    EXPECT_EQ(s.FirmwareList.Entries[0].BaseName, "PKG_EN");
    EXPECT_EQ(s.FirmwareList.Entries[0].Notes, "Fixes\r\n\r\n");
    EXPECT_EQ(s.FirmwareList.Path, "/lumivane/EN");
    EXPECT_EQ(messages.Shown().value(1).Prompt.section("\r\n", 2, 2), "PKG_EN.fyx  v1.3.0");

    s.Unit.UnitLanguageIndex = FindLanguage("DE");
    messages.CloseWindow();
    RunUpdate();
    ASSERT_EQ(s.FirmwareList.Count(), 1);
    EXPECT_EQ(s.FirmwareList.Entries[0].BaseName, "PKG_DE");
    EXPECT_EQ(s.FirmwareList.Entries[0].Major, 1);
    EXPECT_EQ(s.FirmwareList.Entries[0].Minor, 4);
    EXPECT_EQ(messages.Shown().value(2).Prompt.section("\r\n", 2, 2), "PKG_DE.fyx  v1.4.0");
}

// A list that is not fetched is an empty list: a program list that fails
// with the client's status -1 or -2 sends the run offline with its reason,
// and an empty firmware list offers nothing.
TEST_F(SelfUpdate, AListThatCannotBeFetchedLeavesItsListEmpty)
{
    WriteSiteFile("program.txt", "$Lumivane.exe," + OwnProgramVersion().toLatin1() + ",4096\r\n");
    WriteSiteFile("firmware.txt", "@PKG_EN.fyx,1.3.0,2024-03-01,1000\r\n");
    // Far longer than any list: a single entry whose name goes on for megabytes.
    WriteSiteFile("huge/program.txt", "$Lumivane" + QByteArray(4 << 20, 'x') + ".exe,9.9.9,1\r\n");
    WriteSiteFile("huge/firmware.txt", "@PKG" + QByteArray(4 << 20, 'x') + ".fyx,9.9.9,2024-03-01,1\r\n");
    HttpTestServer guarded(siteDir.path(), QStringLiteral("user:secret"));
    ASSERT_TRUE(guarded.IsRunning()) << guarded.Error().toStdString();
    RefusingPort refusing;
    StartWithUnit();

    const QString offline = QStringLiteral("Please connect to the Internet and try again.\r\n\r\n"
                                           "Unable to connect to the Harwelden download site.\r\n%1\r\n"
                                           "See Help for more details.");
    const QString network = offline.arg("Check your Internet connection and firewall settings.");
    struct Case {
        const char* name;
        QString folder;         // the location without the list's file name
        QString programListEnd; // how the run ends after the program list
        int32_t entries;
    };
    const Case cases[] = {
        {"answered", server->Server(), kNoNewerFirmware, 1},
        {"no such list (404 page)", server->Server() + "/missing", network, 0},
        {"no credentials (401 page)", guarded.Server(), offline.arg("User is Unauthorised!"), 0},
        {"with credentials", "user:secret@" + guarded.Server(), kNoNewerFirmware, 1},
        {"refused connection", refusing.Server(), network, 0},
        {"a reply longer than a list may be", server->Server() + "/huge", kNoNewerFirmware, 0},
        {"no server in the location", "", kNoNewerFirmware, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModLumivane& s = modLumivane;
        const QString folder = c.folder.isEmpty() ? QString() : c.folder + u'/';
        s.ProgramList.Entries = {ProgramListEntry{"old.exe", "$old.exe", 1, "0.0.1", true}};
        s.ProgramList.URL = folder + "program.txt";
        s.FirmwareList.URL = SiteLocation("fw/list_??.txt");
        testsupport::MessageBoxAnswerer programRun;
        programRun.ClickButton("Ok");
        RunUpdate();
        EXPECT_EQ(s.ProgramList.Count(), c.entries);
        EXPECT_EQ(Prompts(programRun.Shown()), QStringList{c.programListEnd});

        s.FirmwareList.Entries = {FirmwareListEntry{}};
        s.ProgramList.URL = SiteLocation("prog/list.txt");
        s.FirmwareList.URL = folder + "firmware.txt";
        testsupport::MessageBoxAnswerer firmwareRun;
        firmwareRun.CloseWindow();
        RunUpdate();
        EXPECT_EQ(s.FirmwareList.Count(), c.entries);
        ASSERT_EQ(firmwareRun.Shown().size(), 1);
        EXPECT_EQ(firmwareRun.Shown()[0].Prompt.startsWith("A newer version of firmware is available."), c.entries == 1)
            << firmwareRun.Shown()[0].Prompt.toStdString();
    }
}

TEST_F(SelfUpdate, FilesAreNewerByTheProgramsVersionTheLibrarysVersionOrTheirDate)
{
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
    EXPECT_EQ(Prompts(messages.Shown()), QStringList{kNeverSeen}) << "no program update offered";

    PublishProgramList((notNewer + newer).toLatin1());
    messages.CloseWindow();
    RunUpdate();
    ASSERT_EQ(messages.Shown().size(), 2);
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
    PublishProgramList("$Lumivane.exe,9.0.0\r\n$same.dll,1.0.0\r\n$help.chm,2024-03-11\r\n");
    Start();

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
        if (c.agreed)
            answers.ClickButton("Ok"); // the files are not on the site
        RunUpdate();
        ASSERT_EQ(answers.Shown().size(), c.agreed ? 2 : 1);
        EXPECT_EQ(answers.Shown()[0].Title, "Lumivane Update");
        EXPECT_EQ(answers.Shown()[0].Prompt, "A newer version of this program is available.\r\n\r\n"
                                             "Lumivane.exe  v9.0.0\r\n"
                                             "help.chm   2024-03-11\r\n"
                                             "\r\nDo you wish to download and install?");
        EXPECT_EQ(answers.Shown()[0].Buttons, QStringList({"Yes", "No"}));
        EXPECT_EQ(voice->Said().value(1),
                  "A newer version of this program is available ... do you wish to download and install?");
        EXPECT_EQ(voice->Said().contains("Downloading new program ..."), c.agreed);
        if (!c.agreed) {
            EXPECT_EQ(voice->Said().last(), "No problem ... you can always download it at a later time");
        }
        EXPECT_EQ(form->height(), 197);
    }
}

TEST_F(SelfUpdate, DownloadsUnderDollarNamesAdvancesTheInstallBarWritesTheScriptAndStartsComspec)
{
    const QByteArray program = QByteArray(kLargeFile, 'P') + kNewBuild;
    WriteSiteFile("prog/Lumivane.exe", program);
    WriteSiteFile("prog/help.chm", "new help");
    PublishProgramList("$Lumivane.exe," + NewerProgramVersion().toLatin1() + "," + QByteArray::number(program.size())
                       + "\r\n$help.chm, 2024-03-11, 8\r\n$current.txt, 2024-03-11, 1\r\n");
    // An earlier attempt's download, longer than the new one.
    WriteProgramFile("$help.chm", "an older, longer download");
    WriteDatedProgramFile("help.chm", "installed help", QDate(2024, 3, 10));
    WriteDatedProgramFile("current.txt", "up to date", QDate(2024, 3, 12));
    UseRecordingComspec();
    Start();

    messages.ClickButton("Yes").ClickButton("Ok");
    const QList<int> downloadBar = DownloadBarDuringRun();
    EXPECT_EQ(endings, QList<int>{0}) << "the program ends for the script to replace it";
    EXPECT_TRUE(modLumivane.Window.Busy);

    EXPECT_EQ(ReadProgramFile("$Lumivane.exe"), program);
    EXPECT_EQ(ReadProgramFile("$help.chm"), "new help");
    EXPECT_EQ(ReadProgramFile("help.chm"), "installed help");
    EXPECT_FALSE(QFile::exists(ProgramFile("$current.txt")));
    EXPECT_EQ(QFileInfo(ProgramFile("$help.chm")).lastModified(), QDateTime(QDate(2024, 3, 11), QTime(0, 0)));
    EXPECT_NE(QFileInfo(ProgramFile("$Lumivane.exe")).lastModified().date(), QDate(2024, 3, 11));
    EXPECT_TRUE(QFileInfo(ProgramFile("$Lumivane.exe")).isExecutable());

    // The download bar follows each file in pieces and ends full.
    ASSERT_FALSE(downloadBar.isEmpty());
    EXPECT_EQ(downloadBar.last(), 100);
    EXPECT_TRUE(std::any_of(downloadBar.begin(), downloadBar.end(), [](int v) { return v > 0 && v < 100; }));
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
    EXPECT_EQ(voice->Said().mid(2),
              QStringList({"Downloading new program ...", "Installling new program ...",
                           "Program downloaded and installed successfully ... Press Ok to run the new version"}));

    // COMSPEC ran the script written into the program folder.
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(scratch.filePath("args.txt")); }));
    const QString folder = programDir.path();
    EXPECT_EQ(QString::fromLocal8Bit(platform::ReadWholeFile(scratch.filePath("args.txt")).value_or("")),
              "/C\n" + folder + "/WebUpdate.bat\n");
    EXPECT_EQ(platform::ReadWholeFile(scratch.filePath("script.bat")),
              updates::UpdateScriptText(modLumivane.ProgramList.Entries, folder, "Lumivane"));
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
    const Case cases[] = {
        {"an empty reply", [&] { WriteSiteFile("prog/a.txt", ""); }, true},
        {"a download name taken by a folder", [&] { ASSERT_TRUE(QDir(programDir.path()).mkdir("$a.txt")); }, true},
        {"a disk that refuses writes", [] { platform::FailFileWritesAfter(0); }, false},
        {"an unreachable server", [] {}, false, true},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSiteFile("prog/a.txt", "new a");
        WriteSiteFile("prog/b.txt", "new b");
        PublishProgramList("$a.txt,2024-03-11,5\r\n$b.txt,2024-03-11,5\r\n");
        WriteDatedProgramFile("a.txt", "installed a", QDate(2024, 3, 10));
        UseRecordingComspec();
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
        EXPECT_FALSE(QFileInfo(ProgramFile("$a.txt")).isFile()); // no partial download either
        EXPECT_EQ(QFile::exists(ProgramFile("$b.txt")), c.secondArrives);
        EXPECT_TRUE(pauses.isEmpty());
        EXPECT_EQ(Control<controls::QXProgress>("Progress_0").Value(), 100);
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
