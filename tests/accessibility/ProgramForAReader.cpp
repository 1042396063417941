/*
 * Builds the fixture's world and drives the program through it. SetUp starts a simulated unit,
 * copies the program into its own temporary folder, writes an update site (a program list, a
 * firmware list and one built package), serves that site over HTTP and writes the program's ini
 * file pointing at it. StartProgram launches the program on a display with the bus environment and
 * silent audio. Type, Activate and TabTo act through xdotool on the display StartProgram stored,
 * so they need it to run first. Read, ReadUntil and WaitForShowing poll the accessibility tree,
 * and TearDown ends the program.
 */
#include "ProgramForAReader.h"

#include "FyxBuilder.h"
#include "ServerProcess.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

// The site's firmware list names the package with a gate: its download holds
// after its first piece (the program takes 262144 bytes a piece) until the
// test lets it go.
constexpr const char* kPackage = "LV128_EN.fyx";
// The gate's name, go, is the file that KeyboardOnly's LetTheDownloadGo creates in the site folder
// to release the held download.
constexpr const char* kListedName = "LV128_EN.fyx?gate=go&chunk=300000&.fyx";

// True only when the file opens for writing and every byte is written; a short write counts as a
// failure.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Version 1.2.8 matches kNewFirmware and the list line, one build past the unit's 1.2.7. The
// 400000-byte member makes the download larger than one 262144-byte piece, so the hold after the
// first piece leaves the bar strictly between its ends.
FyxPackageSpec Package()
{
    FyxPackageSpec package;
    package.Major = 1;
    package.Minor = 2;
    package.Revision = 8;
    FyxMemberSpec code;
    code.Name = QStringLiteral("CODE.BIN");
    code.Major = 1;
    code.Minor = 2;
    code.Revision = 8;
    code.Block = 10;
    code.Data = QByteArray(400000, '\x5a');
    package.Members << code;
    return package;
}

} // namespace

void ProgramForAReader::SetUp()
{
    // The bus is checked first, and its log is printed if it is not running.
    ASSERT_TRUE(bus.IsRunning()) << bus.Log().toStdString();
    // The serial, firmware and battery given here come back in the LCD texts that the screen
    // reader tests expect, such as "Serial #12345-EN" and "3.7 Volts".
    unit.InitPlugged({"--serial", "12345", "--firmware", "1.2.7", "--battery", "3.7"});
    ASSERT_EQ(unit.Ctl({"auto-on", "2"}), 0);
    ASSERT_TRUE(SimUnit::CopyProgram(programDir.path()));

    // The program list offers nothing newer, so only the firmware package is on offer.
    ASSERT_TRUE(WriteFile(siteDir.filePath("prog.txt"), "Lumivane program files: none newer\r\n"));
    ASSERT_EQ(WriteFyx(siteDir.filePath(kPackage), Package()), QString());
    // The size is read after the package is written, so the list states the package's real byte
    // count.
    const qint64 size = QFileInfo(siteDir.filePath(kPackage)).size();
    // The firmware line is '@' followed by the listed name, the version, a date and the size. The
    // next line is the text the question box shows after "v1.2.8".
    ASSERT_TRUE(WriteFile(siteDir.filePath("list_EN.txt"), QByteArray("Firmware for English units\r\n@") + kListedName
                                                               + ", 1.2.8, 2026-12-01, " + QByteArray::number(size)
                                                               + "\r\nFaster satellite fix\r\n"));
    site = std::make_unique<HttpTestServer>(siteDir.path(), QString(), QStringList{"--stall-limit", "120"});
    // site->Server() is used for the ini file only after the server is known to be running.
    ASSERT_TRUE(site->IsRunning()) << site->Error().toStdString();
    // Silent but for the keys' own phrases: level 0 speaks nothing.
    ASSERT_TRUE(WriteFile(programDir.filePath("Lumivane.ini"),
                          "[LUMIVANE]\r\nInternet = True\r\nSoundLevel = 0\r\nLcdLevel = 5\r\nsURL = "
                              + site->Server().toLatin1() + "/prog.txt\r\nfURL = " + site->Server().toLatin1()
                              + "/list_??.txt\r\n"));
}

void ProgramForAReader::TearDown()
{
    // Ends the program that the test started.
    testsupport::EndServer(program);
}

void ProgramForAReader::StartProgram(const QByteArray& onDisplay, bool screenReader)
{
    // Stored before anything else because Type and Activate read this member.
    display = onDisplay;
    if (screenReader) {
        // Switched on before the launch, so the program finds the screen reader already running
        // when it starts.
        ASSERT_TRUE(bus.SwitchScreenReaderOn());
    }
    QProcessEnvironment environment = bus.Environment(QProcessEnvironment::systemEnvironment());
    environment.insert("DISPLAY", QString::fromLatin1(display));
    // Forces the X11 platform, so the program uses the DISPLAY set above.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // The keys' phrases go nowhere, at once.
    const QString alsa = programDir.filePath("silent-alsa.conf");
    // A null ALSA device plays nothing and returns at once.
    ASSERT_TRUE(WriteFile(alsa, "pcm.!default { type null }\n"));
    environment.insert("ALSA_CONFIG_PATH", alsa);
    program.setProcessEnvironment(environment);
    // The program's error output goes to the test's own output.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    testsupport::EndWithThisProcess(program);
    program.start(programDir.filePath("Lumivane.exe"), {});
    ASSERT_TRUE(program.waitForStarted(kLimitMs));
}

void ProgramForAReader::WaitUntilTheUnitIsFound() const
{
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            const QStringList log = unit.Log();
            // Polls the unit's call log every 50 ms for any call that starts with getBatteryLevel.
            // EXPECT rather than ASSERT lets the test go on after a miss.
            return std::any_of(log.begin(), log.end(),
                               [](const QString& call) { return call.startsWith("getBatteryLevel"); });
        },
        kLimitMs, 50))
        << "the program never found the unit";
}

QJsonObject ProgramForAReader::ReadUntil(const std::function<bool(const QJsonObject&)>& seen, const char* what) const
{
    QJsonObject tree;
    const bool found = testsupport::WaitFor(
        [&] {
            // Events are processed on each round, so queued process output is handled between
            // reads.
            QCoreApplication::processEvents();
            tree = Read();
            return seen(tree);
        },
        kLimitMs, 50);
    // On a timeout, tree still holds the last read. That tree is printed in the failure and
    // returned to the caller.
    EXPECT_TRUE(found) << "never read " << what << "; last read:\n" << QJsonDocument(tree).toJson().toStdString();
    return tree;
}

QJsonObject ProgramForAReader::WaitForShowing(const QString& role, const QString& name) const
{
    const QJsonObject tree = ReadUntil([&](const QJsonObject& t) { return Showing(t, role, name).has_value(); },
                                       qPrintable(role + u' ' + name));
    // Gives an empty object when nothing showed within the limit.
    return Showing(tree, role, name).value_or(QJsonObject());
}

void ProgramForAReader::Type(const QStringList& keys) const
{
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromLatin1(display));
    xdotool.setProcessEnvironment(environment);
    // Keys are passed as separate xdotool key arguments, with 50 ms between them.
    xdotool.start("xdotool", QStringList{"key", "--delay", "50"} + keys);
    ASSERT_TRUE(xdotool.waitForFinished(kLimitMs));
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

void ProgramForAReader::Activate(const QString& title) const
{
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromLatin1(display));
    xdotool.setProcessEnvironment(environment);
    const bool activated = testsupport::WaitFor(
        [&] {
            // Retried every 100 ms while the window may not yet be mapped. The ^ and $ anchors
            // make the whole title match, so "Lumivane" does not also find "Lumivane Update".
            xdotool.start("xdotool",
                          {"search", "--onlyvisible", "--name", u'^' + title + u'$', "windowactivate", "--sync"});
            return xdotool.waitForFinished(kLimitMs) && xdotool.exitCode() == 0;
        },
        kLimitMs, 100);
    ASSERT_TRUE(activated) << "no window " << title.toStdString();
}

void ProgramForAReader::TabTo(const QString& name) const
{
    // The focus is checked before each press, so a key that already has the focus costs no press.
    // The loop gives up after 10 presses.
    for (int press = 0; press < 10; ++press) {
        const QJsonObject tree = ReadUntil(
            [](const QJsonObject& t) { return testsupport::FocusedAccessible(t).has_value(); }, "a focused object");
        const std::optional<QJsonObject> focused = testsupport::FocusedAccessible(tree);
        if (focused && focused->value("name").toString() == name)
            return;
        Type({"Tab"});
    }
    FAIL() << "Tab never reached " << name.toStdString();
}

std::optional<QJsonObject> Showing(const QJsonObject& tree, const QString& role, const QString& name)
{
    // Takes the first match in FindAccessible's order that has the showing state, or nullopt when
    // none does.
    for (const QJsonObject& object : testsupport::FindAccessible(tree, role, name)) {
        if (testsupport::HasState(object, "showing"))
            return object;
    }
    return std::nullopt;
}
