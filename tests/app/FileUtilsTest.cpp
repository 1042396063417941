// Risk: update locations split wrongly, downloaded files get the wrong date,
// the Internet override is ignored, or the helpers misreport files.
#include "app/FileUtils.h"

#include "app/ProgramState.h"
#include "platform/core/FileSystem.h"
#include "platform/desktop/DesktopOpener.h"
#include "platform/desktop/NetworkState.h"
#include "platform/desktop/PathParts.h"
#include "platform/desktop/WindowFinder.h"

#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The cases show the splitting rules. User and password are taken only when the part before '@'
// holds a colon, and the password keeps any later colons. Backslashes read as slashes. The path is
// what lies between the server and the last segment. The file keeps its leading slash. A location
// with no slash yields all five parts empty.
TEST(SplitURL, LocationsSplitIntoTheirParts)
{
    const struct {
        const char* location;
        const char* user;
        const char* password;
        const char* server;
        const char* path;
        const char* file;
    } cases[] = {
        {"updates.example.invalid/lumivane/en/list.txt", "", "", "updates.example.invalid", "/lumivane/en",
         "/list.txt"},
        {"server/list.txt", "", "", "server", "", "/list.txt"},
        {"server\\folder\\list.txt", "", "", "server", "/folder", "/list.txt"},
        {"anna:secret@server/list.txt", "anna", "secret", "server", "", "/list.txt"},
        {"anna:se:cret@server/a/list.txt", "anna", "se:cret", "server", "/a", "/list.txt"},
        {"anna@server/list.txt", "", "", "anna@server", "", "/list.txt"},
        {"anna@server:8080/list.txt", "", "", "anna@server:8080", "", "/list.txt"},
        {"anna:pw@server:8080/list.txt", "anna", "pw", "server:8080", "", "/list.txt"},
        {"server/", "", "", "server", "", "/"},
        {"server", "", "", "", "", ""},
        {"", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        // Every part starts as "old", so the checks also prove that each out-parameter is
        // overwritten, even with an empty value.
        QString user = "old", password = "old", server = "old", path = "old", file = "old";
        SplitURL(QString::fromLatin1(c.location), user, password, server, path, file);
        EXPECT_EQ(user, c.user) << c.location;
        EXPECT_EQ(password, c.password) << c.location;
        EXPECT_EQ(server, c.server) << c.location;
        EXPECT_EQ(path, c.path) << c.location;
        EXPECT_EQ(file, c.file) << c.location;
    }
}

TEST(FileNames, PartsSplitAtTheLastSlash)
{
    const struct {
        const char* path;
        const char* directory;
        const char* name;
    } cases[] = {
        {"/opt/lumivane/ENfirmware.fyx", "/opt/lumivane", "ENfirmware.fyx"},
        {"/opt/lumivane/", "/opt/lumivane", ""},
        {"/ENfirmware.fyx", "", "ENfirmware.fyx"},
        {"ENfirmware.fyx", "", ""},
        {"", "", ""},
    };
    // With no slash at all, both parts are empty, even the name. The directory never ends in a
    // slash.
    for (const auto& c : cases) {
        EXPECT_EQ(platform::GetDirectoryPart(QString::fromLatin1(c.path)), c.directory) << c.path;
        EXPECT_EQ(platform::GetFileNamePart(QString::fromLatin1(c.path)), c.name) << c.path;
    }
}

TEST(FileExists, OnlyFilesCount)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.txt");
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_TRUE(platform::FileExists(file));
    // A directory, a missing path and an empty path all report false.
    EXPECT_FALSE(platform::FileExists(dir.path()));
    EXPECT_FALSE(platform::FileExists(dir.filePath("missing.txt")));
    EXPECT_FALSE(platform::FileExists(QString()));
}

TEST(SetFileModifiedTime, StampsTheLocalTimeAndKeepsTheOtherTimes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("$Lumivane.chm");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("help");
    const QDateTime accessed(QDate(2020, 1, 2), QTime(3, 4, 5));
    // The access time is set to a known value, and the birth time is read before the stamp, so the
    // test can check that both are kept.
    ASSERT_TRUE(file.setFileTime(accessed, QFileDevice::FileAccessTime));
    file.close();
    const QDateTime born = QFileInfo(path).birthTime();

    // Any time zone given is ignored: the date and time are local ones, to the second.
    const QDateTime stamp(QDate(2023, 3, 15), QTime(12, 34, 56, 789), Qt::UTC);
    // The UTC stamp 12:34:56.789 comes back as local 12:34:56: its zone is ignored and the
    // milliseconds are dropped.
    ASSERT_TRUE(SetFileModifiedTime(path, stamp));
    const QFileInfo info(path);
    EXPECT_EQ(info.lastModified(), QDateTime(QDate(2023, 3, 15), QTime(12, 34, 56)));
    EXPECT_EQ(info.lastRead(), accessed);
    EXPECT_EQ(info.birthTime(), born);
    EXPECT_EQ(info.size(), 4);

    // A missing path fails without creating the file. A directory and an invalid QDateTime also
    // fail.
    EXPECT_FALSE(SetFileModifiedTime(dir.filePath("missing"), stamp));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
    EXPECT_FALSE(SetFileModifiedTime(dir.path(), stamp));
    EXPECT_FALSE(SetFileModifiedTime(path, QDateTime()));
}

TEST(IsInternetConnected, SettingForcesYesAndTheFlagsAreStillFilled)
{
    // Reset before and after, so the Internet setting does not carry into other tests.
    ResetProgramState();
    uint32_t platformFlags = 0;
    const bool network = platform::NetworkConnected(platformFlags);

    // Flags start at -1 to show the call writes them. They must equal the platform's 32-bit flags
    // cut to 16 bits.
    int16_t flags = -1;
    EXPECT_EQ(IsInternetConnected(flags), network);
    EXPECT_EQ(flags, static_cast<int16_t>(platformFlags));

    modLumivane.Settings.Internet = true;
    flags = -1;
    EXPECT_TRUE(IsInternetConnected(flags));
    EXPECT_EQ(flags, static_cast<int16_t>(platformFlags));
    ResetProgramState();
}

TEST(ShellOpen, HandsTheWholePathToTheDesktopOpenerAskingItForX11)
{
    // A stand-in opener early on PATH records what it was given and the
    // toolkits' window system hints it was started with.
    QTemporaryDir bin;
    const QString record = bin.filePath("opened.txt");
    QFile opener(bin.filePath("xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    // The script writes its arguments, then both hints, each followed by '|', to a temporary file,
    // then moves it into place. The record therefore appears whole or not at all.
    opener.write("#!/bin/sh\nprintf '%s|' \"$@\" \"$GDK_BACKEND\" \"$QT_QPA_PLATFORM\" > \"$0.tmp\" && mv \"$0.tmp\" '"
                 + record.toUtf8() + "'\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    // Putting the temporary folder first on PATH makes ShellOpen find this opener before any
    // other.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + savedPath);

    const QByteArray ownPlatform = qgetenv("QT_QPA_PLATFORM");
    platform::ShellOpen(QStringLiteral("/opt/lumi vane/Lumivane.chm"));
    qputenv("PATH", savedPath);
    // The hints are set only for the opener; the test's own environment is unchanged after the
    // call.
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), ownPlatform) << "the hints are the opener's alone";
    EXPECT_FALSE(qEnvironmentVariableIsSet("GDK_BACKEND"));

    // The opener may finish after ShellOpen returns, so the test waits for the record to appear.
    testsupport::WaitFor([&] { return QFile::exists(record); });
    QFile result(record);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // The path with a space arrives as one argument, followed by x11 and xcb.
    EXPECT_EQ(result.readAll(), "/opt/lumi vane/Lumivane.chm|x11|xcb|");
}

TEST(WindowsByTitle, WithoutADisplayNothingIsFound)
{
    const QByteArray saved = qgetenv("DISPLAY");
    // With DISPLAY at :65000, neither call finds a window. The real value is restored afterwards
    // for later tests.
    qputenv("DISPLAY", ":65000");
    EXPECT_FALSE(platform::WindowExists(QStringLiteral("Lumivane Upgrade Help")));
    EXPECT_FALSE(CloseWindowByTitle(QStringLiteral("Lumivane Upgrade Help")));
    qputenv("DISPLAY", saved);
}
