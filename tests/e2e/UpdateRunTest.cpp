/*
 * Provides the update-run fixture. SetUp serves a temporary folder over a loopback HTTP server and
 * seeds a program list with no newer files. Helpers write packages, site files, list entries and
 * settings that point at that server. StartWithUnit brings up the simulated unit and the window,
 * then RunUpdate presses the update key under a guard timer. Readers inspect the program folder,
 * the settings, the unit's flash and its status. Tests write the site and settings first, then
 * start, then run, then check.
 */
#include "UpdateRunTest.h"

#include "app/ProgramState.h"
#include "app/Version.h"
#include "controls/UserInterfaceSetup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Longer than any run of these tests takes.
constexpr qint64 kRunLimitMs = 60000;
// The guard checks every 100 ms, so a stuck window closes within about 100 ms after the 60 s
// limit.
constexpr int kGuardPollMs = 100;

} // namespace

void UpdateRunTest::SetUp()
{
    WindowTest::SetUp();
    // The real message boxes, answered by clicking their buttons.
    controls::RegisterUserInterface();
    // The server serves siteDir's path, so the folder must exist first.
    ASSERT_TRUE(siteDir.isValid());
    server = std::make_unique<HttpTestServer>(siteDir.path());
    ASSERT_TRUE(server->IsRunning()) << server->Error().toStdString();
    // No newer program file: the runs go on to the firmware.
    WriteSiteFile("prog/list.txt", "Program files\r\n");
}

void UpdateRunTest::TearDown()
{
    // A non-zero count means a queued click went unused. It is checked before WindowTest::TearDown
    // closes the window.
    EXPECT_EQ(messages.PendingAnswers(), 0) << "a message box expected by the test did not appear";
    EXPECT_EQ(confirmations.PendingAnswers(), 0) << "a confirmation expected by the test did not appear";
    WindowTest::TearDown();
    SetCustomMessageFactory({});
    server.reset();
}

// Every member gets the package's version, date and time. Only the code member can take a CRC
// override.
void UpdateRunTest::WritePackage(const QString& path, int16_t major, int16_t minor, int16_t build,
                                 std::optional<int32_t> codeCrc)
{
    FyxPackageSpec package;
    package.Major = major;
    package.Minor = minor;
    package.Revision = build;
    package.Date = "2024-03-09";
    package.Time = "12:00:00";
    const auto member = [&](const char* name, int32_t block, const QByteArray& data) {
        FyxMemberSpec spec;
        spec.Name = name;
        spec.Major = major;
        spec.Minor = minor;
        spec.Revision = build;
        spec.Date = package.Date;
        spec.Time = package.Time;
        spec.Block = block;
        spec.Data = data;
        return spec;
    };
    FyxMemberSpec code = member("CODE.BIN", kCodeBlock, CodeData());
    // With nullopt, the code member's CRC is left unset.
    code.CRC = codeCrc;
    package.Members = {code, member("DATA.BIN", kDatabaseBlock, DatabaseData())};
    // The parent folders are created first, for example the site's fw/ folder. WriteFyx returns an
    // empty string on success.
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_EQ(WriteFyx(path, package), QString());
}

void UpdateRunTest::WriteSiteFile(const QString& path, const QByteArray& bytes) const
{
    const QString full = SitePath(path);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray UpdateRunTest::ListEntry(const QString& name, const QString& version, const QString& date,
                                    const QStringList& notes) const
{
    // The size is read from the site's fw/ copy, so an entry whose package was never written gets
    // size 0, as for LV125_DE.fyx.
    const qint64 size = QFileInfo(SitePath("fw/" + name)).size();
    // The first arg fills %1 to %3 and the second fills %4 with the size. This gives, for example,
    // "@LV130_EN.fyx, 1.3.0, 2024-03-09, <size>".
    QByteArray text = QStringLiteral("@%1, %2, %3, %4\r\n").arg(name, version, date).arg(size).toLatin1();
    for (const QString& note : notes)
        text += note.toLatin1() + "\r\n";
    return text;
}

void UpdateRunTest::WriteSettingsFor(const QString& programList, bool adminMode, const QString& fileName,
                                     const QString& fileVersion, const QByteArray& extra) const
{
    QByteArray text = "[LUMIVANE]\r\nInternet=True\r\n";
    // An empty programList selects the site's prog/list.txt, which SetUp wrote with no newer
    // files.
    text += "sURL=" + (programList.isEmpty() ? SiteLocation("prog/list.txt") : programList).toLatin1() + "\r\n";
    text += "fURL=" + SiteLocation("fw/list_??.txt").toLatin1() + "\r\n";
    if (adminMode)
        text += "AdminMode=True\r\n";
    if (!fileName.isEmpty())
        text += "Filename=" + fileName.toLatin1() + "\r\nFileVersion=" + fileVersion.toLatin1() + "\r\n";
    WriteSettings(text + extra);
}

void UpdateRunTest::StartWithUnit(const QStringList& initOptions)
{
    // The unit reports the kUnit constants (1.2.7), so the tests' 1.3.0 packages are newer and 2.x
    // packages are another major.
    const QString firmware = Version{kUnitMajor, kUnitMinor, kUnitBuild}.Text();
    unit.InitPlugged(QStringList{"--firmware", firmware} + initOptions);
    ASSERT_EQ(unit.Ctl({"auto-on", "0.3"}), 0);
    StartAndComplete();
    Poll();
    ASSERT_TRUE(modLumivane.Unit.Connected);
    // The unit's log is cleared so that it holds only what follows the start.
    unit.ClearLog();
}

void UpdateRunTest::RunUpdate()
{
    QElapsedTimer elapsed;
    elapsed.start();
    bool reported = false;
    QTimer guard;
    // Before 60 s the guard does nothing. After that it closes each visible top-level window other
    // than form, but reports only the first.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (elapsed.elapsed() < kRunLimitMs)
            return;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window == form.get() || !window->isVisible())
                continue;
            if (!reported)
                ADD_FAILURE() << "the run still waits on \"" << window->windowTitle().toStdString() << "\"";
            reported = true;
            window->close();
        }
    });
    guard.start(kGuardPollMs);
    // The guard is started before the press, because the press may not return until the run's
    // modal windows close. Its timer keeps firing inside their event loops.
    PressKey(resources::UnitButton::CheckForUpdates);
}

QStringList UpdateRunTest::ProgramFolderFiles() const
{
    QStringList files = QDir(programFolder).entryList(QDir::Files | QDir::Hidden);
    // Lumivane.ini is dropped, so the list shows only files the run stored. Hidden files are
    // included.
    files.removeAll("Lumivane.ini");
    return files;
}

QString UpdateRunTest::SettingsValue(const QString& key) const
{
    // The match ignores case and is per line, and the first match wins. The lazy capture stops
    // before trailing whitespace, and a key that is absent yields an empty string.
    const QRegularExpression line(R"(^[ \t]*)" + QRegularExpression::escape(key) + R"([ \t]*=[ \t]*(.*?)\s*$)",
                                  QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    return line.match(QString::fromLatin1(SettingsText())).captured(1);
}

QByteArray UpdateRunTest::FlashAt(int32_t block, int32_t length) const
{
    // Blocks are counted in units of 16384 bytes. The cast to 64 bits comes before the multiply,
    // so block 10 becomes offset 163840.
    return unit.ReadFlash(static_cast<qint64>(block) * 16384, length);
}

QString UpdateRunTest::UnitFirmware() const
{
    // If the status has no "firmware" entry, toString() yields an empty string.
    return unit.Status().value("firmware").toString();
}

QStringList Prompts(const QList<testsupport::ShownMessage>& shown)
{
    QStringList prompts;
    for (const testsupport::ShownMessage& message : shown)
        prompts.append(message.Prompt);
    return prompts;
}
