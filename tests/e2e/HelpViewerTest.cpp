// Risk: the help key opens nothing on a fresh desktop, the set-up overrides a
// CHM viewer the user chose, or a self-update replaces the help file while the
// viewer still shows it because the viewer's window is not recognised or not
// closed.
#include "UpdateRunTest.h"

#include "DesktopHome.h"
#include "WaitFor.h"
#include "XServer.h"

#include "platform/desktop/WindowFinder.h"
#include "resources/UnitLayout.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <optional>
#include <utility>

using testsupport::OwnHome;
using testsupport::RunChmViewerSetUp;
using testsupport::WaitFor;

namespace {

// The title the help window's title must end with, and the one platform::WindowExists is asked
// about.
const QString kHelpTitle = QStringLiteral("Lumivane Upgrade Help");
// Waits in milliseconds: up to 30 s for the viewer to appear and 10 s for it to go.
constexpr int kViewerStartMs = 30000;
constexpr int kViewerEndMs = 10000;

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, so a list that was never written
    // compares as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first; the ASSERT returns only from this function, not from the
    // test.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The test process's environment set to another for as long as it lives, so
// processes the program starts (xdg-open) inherit it.
class EnvironmentSwap {
public:
    explicit EnvironmentSwap(const QProcessEnvironment& environment)
    {
        // The union of both name sets means variables found only in the current environment are
        // also saved and then unset.
        QStringList names = environment.keys() + QProcessEnvironment::systemEnvironment().keys();
        names.removeDuplicates();
        for (const QString& name : names) {
            const QByteArray key = name.toLocal8Bit();
            // Each name is saved with its old value, or nullopt if it was unset, so the destructor
            // can restore it exactly.
            saved_.append({key, qEnvironmentVariableIsSet(key) ? std::optional(qgetenv(key)) : std::nullopt});
            if (environment.contains(name))
                qputenv(key, environment.value(name).toLocal8Bit());
            else
                qunsetenv(key);
        }
    }
    ~EnvironmentSwap()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    // Copying is deleted so the restore runs only once.
    EnvironmentSwap(const EnvironmentSwap&) = delete;
    EnvironmentSwap& operator=(const EnvironmentSwap&) = delete;

private:
    QList<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

// The [Default Applications] entries of a mimeapps.list.
QMap<QString, QString> Defaults(const QByteArray& list)
{
    QMap<QString, QString> defaults;
    bool inDefaults = false;
    for (const QByteArray& line : list.split('\n')) {
        // A section header switches inDefaults; only key=value lines with '=' after the first
        // character count. Values are kept verbatim, and QMap::insert lets a later key replace an
        // earlier one.
        if (line.startsWith('['))
            inDefaults = line.trimmed() == "[Default Applications]";
        else if (const qsizetype equals = line.indexOf('='); inDefaults && equals > 0)
            defaults.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return defaults;
}

TEST(ChmViewerSetUp, MakesXchmTheViewerOnlyWhereNoDefaultIsChosen)
{
    const QByteArray okular = "[Default Applications]\napplication/vnd.ms-htmlhelp=okular.desktop\n";
    const QString user = QStringLiteral("home/.config/mimeapps.list");
    // The expected defaults when xchm is made the viewer for both CHM types.
    const QMap<QString, QString> xchm = {{"application/vnd.ms-htmlhelp", "xchm.desktop"},
                                         {"application/x-chm", "xchm.desktop"}};
    QMap<QString, QString> xchmAndVim = xchm;
    xchmAndVim.insert("text/plain", "vim.desktop");
    const struct {
        const char* name;
        QString file; // under the test's root
        QByteArray before;
        // The user's defaults afterwards; none: the user's list is as before.
        std::optional<QMap<QString, QString>> defaults;
    } cases[] = {
        {"nothing chosen", {}, {}, xchm},
        {"the user's choice", user, okular, std::nullopt},
        {"the user's choice for the older type", user,
         "[Default Applications]\napplication/x-chm=kchmviewer.desktop;\n", std::nullopt},
        {"the user's choice for one desktop", "home/.config/gnome-mimeapps.list", okular, std::nullopt},
        {"the system's choice", "etc-xdg/mimeapps.list", okular, std::nullopt},
        {"only other choices", user,
         "[Added Associations]\napplication/vnd.ms-htmlhelp=okular.desktop;\n\n[Default Applications]\n"
         "text/plain=vim.desktop\napplication/vnd.ms-htmlhelp=\n",
         xchmAndVim},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh temporary root and its own home environment.
        QTemporaryDir root;
        const QProcessEnvironment environment = OwnHome(root.path());
        if (!c.file.isEmpty())
            WriteFile(root.filePath(c.file), c.before);
        const QString userList = root.filePath(user);
        // Read before the set-up, and compared after each run when the case expects the user's
        // list to stay as it was.
        const QByteArray userBefore = ReadFile(userList);
        // A second run changes nothing.
        for (int run = 0; run < 2; ++run) {
            ASSERT_EQ(RunChmViewerSetUp(environment), 0);
            const QByteArray userAfter = ReadFile(userList);
            if (c.defaults) {
                EXPECT_EQ(Defaults(userAfter), *c.defaults);
                // This keeps everything up to the first blank line, e.g. the [Added Associations]
                // section. With no blank line indexOf gives -1, so left(0) is empty and the check
                // always passes.
                EXPECT_TRUE(userAfter.startsWith(c.before.left(c.before.indexOf("\n\n") + 1))) << "other sections stay";
            } else {
                EXPECT_EQ(userAfter, userBefore);
            }
        }
    }
}

// The program's help key and the self-update, with the real viewer on a
// private X server, bare or under openbox.
class HelpViewer : public UpdateRunTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        UpdateRunTest::SetUp();
        // A missing Xvfb skips the test, while the other missing programs fail it.
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "no X server (Xvfb) to test against";
        for (const char* program : {"xchm", "xdg-open", "openbox"}) {
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                << program << " is missing; scripts/deps.sh installs it";
        }
        ASSERT_TRUE(root.isValid());
        x = std::make_unique<testsupport::XServer>(QSize(1024, 768));
        ASSERT_TRUE(x->IsRunning());
        QProcessEnvironment environment = OwnHome(root.path());
        environment.insert("DISPLAY", QString::fromLatin1(x->DisplayName()));
        // The parameter chooses openbox, so the window checks run both with and without a window
        // manager.
        if (GetParam()) {
            ASSERT_TRUE(x->StartWindowManager(QStringLiteral("openbox"), environment));
        }
        ASSERT_EQ(RunChmViewerSetUp(environment), 0);
        // The swap comes after the set-up, so processes the program starts inherit the test's home
        // and display.
        swap = std::make_unique<EnvironmentSwap>(environment);
        // The program's own help file is copied into the program folder so the help key has
        // something to open.
        ASSERT_TRUE(
            QFile::copy(qEnvironmentVariable("LUMIVANE_PROGRAM_DIR") + "/Lumivane.chm", ProgramFile("Lumivane.chm")));
    }

    void TearDown() override
    {
        // Ends the viewer, should the test have left it open, then the server.
        x.reset();
        // The swap is undone only after the server, and any viewer left open, has gone.
        swap.reset();
        UpdateRunTest::TearDown();
    }

    // The viewer's window showing the help, once it is there.
    std::optional<testsupport::ClientWindow> HelpWindow() const
    {
        // The first window whose title ends with the help title counts as the viewer.
        for (const testsupport::ClientWindow& window : x->Windows()) {
            if (window.Title.endsWith(kHelpTitle))
                return window;
        }
        return std::nullopt;
    }

    QTemporaryDir root;
    std::unique_ptr<testsupport::XServer> x;
    std::unique_ptr<EnvironmentSwap> swap;
};

TEST_P(HelpViewer, TheHelpKeyShowsTheHelpAndASelfUpdateClosesItBeforeInstalling)
{
    const QByteArray newHelp = "a newer help file";
    WriteSiteFile("prog/Lumivane.chm", newHelp);
    // The listed size comes from newHelp, so it matches the file written beside it.
    WriteSiteFile("prog/list.txt", "$Lumivane.chm, 2099-01-01, " + QByteArray::number(newHelp.size()) + "\r\n");
    WriteSettingsFor();
    StartWithUnit();

    PressKey(resources::UnitButton::Help);
    ASSERT_TRUE(WaitFor([&] { return HelpWindow().has_value(); }, kViewerStartMs))
        << "the viewer never showed the help";
    // The window is kept so its Pid can be checked after the window has gone.
    const std::optional<testsupport::ClientWindow> viewer = HelpWindow();
    // A window manager takes the window over a moment after it appears.
    ASSERT_TRUE(WaitFor([] { return platform::WindowExists(kHelpTitle); }, kViewerStartMs))
        << "the program does not recognise the viewer's window";
    EXPECT_TRUE(viewer->Title.startsWith("xCHM")) << viewer->Title.toStdString();
    EXPECT_TRUE(viewer->Title.endsWith(": " + kHelpTitle)) << viewer->Title.toStdString();
    ASSERT_GT(viewer->Pid, 0);

    // The run: Yes to the program update, Ok to its end. The install holds
    // at its first step until the viewer has gone.
    qputenv("COMSPEC", QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("true"))));
    std::optional<bool> goneBeforeInstall;
    // Only the first call waits, recording whether the window went within 10 s; later calls do
    // nothing.
    access().SetInstallPause([&](int) {
        if (!goneBeforeInstall)
            goneBeforeInstall = WaitFor([&] { return !platform::WindowExists(kHelpTitle); }, kViewerEndMs);
    });
    messages.ClickButton("Yes").ClickButton("Ok");
    RunUpdate();
    qunsetenv("COMSPEC");

    ASSERT_EQ(messages.Shown().size(), 2);
    EXPECT_TRUE(messages.Shown()[0].Prompt.startsWith("A newer version of this program is available."));
    EXPECT_TRUE(messages.Shown()[1].Prompt.startsWith("Program downloaded and installed successfully"));
    // Comparing with optional(true) also fails if the pause was never reached.
    EXPECT_EQ(goneBeforeInstall, std::optional(true)) << "the viewer still showed the help during the install";
    EXPECT_TRUE(WaitFor([&] { return !testsupport::ProcessRunning(viewer->Pid); }, kViewerEndMs))
        << "the viewer did not end";
    // The new help file arrives as $Lumivane.chm in the program folder.
    EXPECT_EQ(ReadFile(ProgramFile("$Lumivane.chm")), newHelp);
    // The self-update ends the program exactly once, with status 0.
    EXPECT_EQ(endings, QList<int>{0});
}

INSTANTIATE_TEST_SUITE_P(Desktop, HelpViewer, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& desktop) {
                             // The instance names say which desktop each run used.
                             return desktop.param ? "UnderOpenbox" : "WithoutWindowManager";
                         });

} // namespace
