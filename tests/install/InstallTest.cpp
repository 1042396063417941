// Risk: `cmake --install` leaves a program the desktop cannot list or start (an entry or metainfo its validator
// refuses, an icon missing from the theme, an Exec line a launcher cannot run, a window class other than the entry
// names), a program that loses its own folder when started from the menu, or a second install that overwrites the
// user's settings.
#include "DesktopHome.h"
#include "SimUnit.h"
#include "WaitFor.h"
#include "XServer.h"

#include "resources/UnitLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <optional>

using testsupport::WaitFor;

namespace {

const QString kAppId = QStringLiteral(LUMIVANE_APP_ID);
const QString kProgramFolder = QStringLiteral("lib/lumivane");
// Generous: a loaded machine copies the program and starts it.
constexpr int kRunMs = 60000;

struct ToolRun {
    bool ended = false;
    int exitCode = -1;
    QString output;
};

ToolRun RunTool(const QString& tool, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    ToolRun run;
    run.ended = process.waitForFinished(kRunMs) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

// The keys of a desktop entry's main group.
QMap<QString, QString> EntryKeys(const QString& path)
{
    QFile file(path);
    QMap<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inMain = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'['))
            inMain = line == QStringLiteral("[Desktop Entry]");
        else if (const qsizetype equals = line.indexOf(u'='); inMain && equals > 0)
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

QString ElementText(const QString& path, const QString& element)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == element)
            return xml.readElementText();
    }
    return {};
}

// This build installed as the user installs it, into a prefix of the test's
// own with a blank in its path, from a home of the test's own.
class Install : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"desktop-file-validate", "appstreamcli", "gio"}) {
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                << tool << " is missing; scripts/deps.sh installs it";
        }
        ASSERT_TRUE(root.isValid());
        home = testsupport::OwnHome(root.filePath(QStringLiteral("desktop")));
        InstallIntoPrefix();
    }

    // Every install rule lies in CMake's default component; naming it writes
    // the list of installed files beside the user's install_manifest.txt
    // instead of over it.
    void InstallIntoPrefix() const
    {
        const ToolRun cmake =
            RunTool(QStringLiteral(LUMIVANE_CMAKE),
                    {"--install", LUMIVANE_BUILD_DIR, "--prefix", prefix, "--component", "Unspecified"}, home);
        ASSERT_TRUE(cmake.ended && cmake.exitCode == 0) << cmake.output.toStdString();
    }

    QString Installed(const QString& path) const { return prefix + u'/' + path; }
    QString Entry() const { return Installed("share/applications/" + kAppId + ".desktop"); }
    QString Metainfo() const { return Installed("share/metainfo/" + kAppId + ".metainfo.xml"); }
    QString Settings() const { return Installed(kProgramFolder + "/Lumivane.ini"); }

    SimUnit unit;
    QTemporaryDir root;
    const QString prefix = root.filePath(QStringLiteral("installed prefix"));
    QProcessEnvironment home;
};

TEST_F(Install, PassesBothValidatorsAndPutsTheProgramAndItsIconWhereTheDesktopLooks)
{
    const struct {
        const char* tool;
        QStringList arguments;
        bool silent;
    } validators[] = {
        // desktop-file-validate passes an entry with warnings; none are wanted.
        {"desktop-file-validate", {Entry()}, true},
        {"appstreamcli", {"validate", "--no-net", Metainfo()}, false},
    };
    for (const auto& validator : validators) {
        SCOPED_TRACE(validator.tool);
        const ToolRun run = RunTool(QString::fromLatin1(validator.tool), validator.arguments, home);
        EXPECT_TRUE(run.ended && run.exitCode == 0) << run.output.toStdString();
        if (validator.silent) {
            EXPECT_EQ(run.output.toStdString(), "");
        }
    }

    const QStringList program = QDir(Installed(kProgramFolder)).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(program.join(u' ').toStdString(), "Lumivane.chm Lumivane.dll Lumivane.exe cmd.exe unitctl");
    EXPECT_TRUE(QFileInfo(Installed("bin/lumivane")).isExecutable());

    const QMap<QString, QString> entry = EntryKeys(Entry());
    EXPECT_EQ(entry.value("Icon").toStdString(), kAppId.toStdString());
    for (int size : resources::kIconSizes) {
        const QString icon = Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + kAppId + ".png");
        EXPECT_EQ(QImageReader(icon).size(), QSize(size, size)) << icon.toStdString();
    }
    EXPECT_EQ(ElementText(Metainfo(), "launchable").toStdString(), (kAppId + ".desktop").toStdString());
}

TEST_F(Install, ASecondInstallKeepsTheUserSettingsAndTheEntry)
{
    const QByteArray settings = "[LUMIVANE]\r\nSoundLevel=2\r\nLcdLevel=7\r\n";
    QFile file(Settings());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(settings);
    file.close();
    const QMap<QString, QString> firstEntry = EntryKeys(Entry());

    InstallIntoPrefix();

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), settings);
    EXPECT_EQ(EntryKeys(Entry()), firstEntry);
}

TEST_F(Install, TheMenuEntryStartsTheInstalledProgramWhichSavesItsSettingsThereAtPowerOff)
{
    testsupport::XServer x(QSize(1024, 768));
    ASSERT_TRUE(x.IsRunning());
    // Not plugged in: nothing is saved before the power-off.
    ASSERT_EQ(unit.Ctl({"init"}), 0);
    QProcessEnvironment environment = home;
    // A desktop's launcher names no Qt platform.
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("DISPLAY", QString::fromLatin1(x.DisplayName()));
    // The phrases go unheard whatever sound this machine has.
    environment.insert("ALSA_CARD", "NoSuchCard");
    environment.insert("PULSE_SERVER", "unix:/nonexistent");

    // GLib's launcher, as GNOME's menu runs an entry. The program outlives it
    // and writes to the test's output, as to a session's log.
    QProcess launcher;
    launcher.setProcessEnvironment(environment);
    launcher.setProcessChannelMode(QProcess::ForwardedChannels);
    launcher.start("gio", {"launch", Entry()});
    ASSERT_TRUE(launcher.waitForFinished(kRunMs));
    ASSERT_EQ(launcher.exitCode(), 0);
    std::optional<testsupport::ClientWindow> window;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const testsupport::ClientWindow& shown : x.Windows()) {
                if (shown.Title == QStringLiteral("Lumivane") && shown.Pid > 0)
                    window = shown;
            }
            return window.has_value();
        },
        kRunMs))
        << "no window titled Lumivane";

    EXPECT_EQ(testsupport::WindowClassOf(x.DisplayName(), window->Id).value(1).toStdString(),
              EntryKeys(Entry()).value("StartupWMClass").toStdString());
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(window->Pid)).canonicalFilePath().toStdString(),
              QFileInfo(Installed(kProgramFolder + "/Lumivane.exe")).canonicalFilePath().toStdString());
    // The polls begin once the start-up is over, through the installed driver library.
    ASSERT_TRUE(WaitFor([&] { return unit.Log().contains(QStringLiteral("BulkOpen -> 1")); }, kRunMs))
        << "the program never polled the unit";
    ASSERT_FALSE(QFile::exists(Settings()));

    const resources::ButtonRect& power = resources::RectOf(resources::UnitButton::PowerOff);
    testsupport::SendClick(x.DisplayName(), window->Id,
                           QPoint((power.left + power.right) / 2, (power.top + power.bottom) / 2));
    EXPECT_TRUE(WaitFor([&] { return !testsupport::ProcessRunning(window->Pid); }, kRunMs)) << "no power-off";
    EXPECT_TRUE(QFile::exists(Settings()));
}

} // namespace
