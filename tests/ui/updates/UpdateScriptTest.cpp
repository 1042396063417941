// Risk: the self-update script is not what the interpreter expects, or a failed write leaves a broken script
// behind or no reason.
#include "platform/core/FileSystem.h"
#include "platform/core/FileWrites.h"
#include "ui/updates/UpdateScript.h"

#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Three entries with the middle one unmarked, so the script must name only the first and third.
QList<ProgramListEntry> TwoMarkedOfThree()
{
    QList<ProgramListEntry> list;
    for (const char* name : {"Lumivane.exe", "Skipped.dat", "Lumivane.chm"}) {
        ProgramListEntry entry;
        entry.FileName = name;
        entry.LocalName = QStringLiteral("$") + name;
        entry.NeedsUpdate = entry.FileName != "Skipped.dat";
        list.append(entry);
    }
    return list;
}

} // namespace

TEST(UpdateScript, HoldsTheExactLinesForTheMarkedEntries)
{
    // The folder's é must come out as one ANSI byte, and the program name makes the started file
    // Lumivane.exe.
    const std::optional<QByteArray> script =
        updates::UpdateScriptText(TwoMarkedOfThree(), QStringLiteral("/opt/Lumivane é"), "Lumivane");
    ASSERT_TRUE(script.has_value());
    // For each marked file: stop if its "$" download is missing, erase the old file, and start
    // over while it still exists. Only after all are gone are the downloads renamed and the
    // program started; the script then erases itself, with no CRLF after that last line.
    EXPECT_EQ(*script, QByteArray("@ECHO OFF\r\n"
                                  ":RETRY\r\n"
                                  "IF NOT EXIST \"/opt/Lumivane \xe9/$Lumivane.exe\" GOTO DONE\r\n"
                                  "ERASE \"/opt/Lumivane \xe9/Lumivane.exe\"\r\n"
                                  "IF EXIST \"/opt/Lumivane \xe9/Lumivane.exe\" GOTO RETRY\r\n"
                                  "IF NOT EXIST \"/opt/Lumivane \xe9/$Lumivane.chm\" GOTO DONE\r\n"
                                  "ERASE \"/opt/Lumivane \xe9/Lumivane.chm\"\r\n"
                                  "IF EXIST \"/opt/Lumivane \xe9/Lumivane.chm\" GOTO RETRY\r\n"
                                  "RENAME \"/opt/Lumivane \xe9/$Lumivane.exe\" \"Lumivane.exe\"\r\n"
                                  "RENAME \"/opt/Lumivane \xe9/$Lumivane.chm\" \"Lumivane.chm\"\r\n"
                                  "CLS\r\n"
                                  "ECHO Upgrade Complete.\r\n"
                                  "ECHO If this window remains open when finished, it is safe to close.\r\n"
                                  "START \"/opt/Lumivane \xe9/Lumivane.exe\" \"/opt/Lumivane \xe9/Lumivane.exe\"\r\n"
                                  ":DONE\r\n"
                                  "ERASE \"/opt/Lumivane \xe9/WebUpdate.bat\""));
}

TEST(UpdateScript, NamesTheFilesAloneWhenTheFolderHasNoAnsiSpelling)
{
    // When the folder cannot be spelled in the ANSI code page, the script leaves the folder out
    // and names each file alone.
    const QByteArray namesAlone("@ECHO OFF\r\n"
                                ":RETRY\r\n"
                                "IF NOT EXIST \"$Lumivane.exe\" GOTO DONE\r\n"
                                "ERASE \"Lumivane.exe\"\r\n"
                                "IF EXIST \"Lumivane.exe\" GOTO RETRY\r\n"
                                "IF NOT EXIST \"$Lumivane.chm\" GOTO DONE\r\n"
                                "ERASE \"Lumivane.chm\"\r\n"
                                "IF EXIST \"Lumivane.chm\" GOTO RETRY\r\n"
                                "RENAME \"$Lumivane.exe\" \"Lumivane.exe\"\r\n"
                                "RENAME \"$Lumivane.chm\" \"Lumivane.chm\"\r\n"
                                "CLS\r\n"
                                "ECHO Upgrade Complete.\r\n"
                                "ECHO If this window remains open when finished, it is safe to close.\r\n"
                                "START \"Lumivane.exe\" \"Lumivane.exe\"\r\n"
                                ":DONE\r\n"
                                "ERASE \"WebUpdate.bat\"");
    for (const QString& folder :
         {QStringLiteral("/home/\u0438\u0432\u0430\u043d/Lumivane"),
          QStringLiteral("/home/\u738b\u5c0f\u660e/Lumivane"), QStringLiteral("/opt/Lumivane \u00e9\u20ac\u0436")}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(updates::UpdateScriptText(TwoMarkedOfThree(), folder, "Lumivane"), namesAlone);
    }
}

TEST(UpdateScript, IsRefusedWhenAFileNameHasNoAnsiSpelling)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder without an ANSI spelling is still accepted, as the first write proves; its script
    // is removed so the later check can see whether a new one appears.
    const QString folder = dir.filePath(QStringLiteral("\u0438\u0432\u0430\u043d"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(updates::WriteUpdateScript(TwoMarkedOfThree(), folder, "Lumivane"));
    ASSERT_TRUE(QFile::remove(folder + "/WebUpdate.bat"));

    // A program name with no ANSI spelling is refused, and no script file is left behind.
    EXPECT_FALSE(updates::WriteUpdateScript(TwoMarkedOfThree(), folder, QStringLiteral("\u0436")));
    EXPECT_FALSE(QFile::exists(folder + "/WebUpdate.bat"));
}

TEST(UpdateScript, ReplacesAnEarlierScriptAndKeepsItWhenTheWriteFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("WebUpdate.bat");
    // A longer earlier script, so the new text must replace it whole rather than overwrite its
    // start.
    ASSERT_TRUE(platform::WriteFileAtomically(path, "old script, much longer than the new one would be"));
    // With nothing marked, a script is still written.
    QList<ProgramListEntry> none = TwoMarkedOfThree();
    for (ProgramListEntry& entry : none)
        entry.NeedsUpdate = false;

    ASSERT_TRUE(updates::WriteUpdateScript(none, dir.path(), "Lumivane"));
    EXPECT_EQ(platform::ReadWholeFile(path), updates::UpdateScriptText(none, dir.path(), "Lumivane"));

    const QString missing = dir.filePath("missing");
    // A folder that does not exist fails the write and is not created.
    EXPECT_FALSE(updates::WriteUpdateScript(none, missing, "Lumivane"));
    EXPECT_FALSE(QFile::exists(missing));

    testsupport::LogCapture log;
    // The next file write fails with ENOSPC; the failure is switched off again before the file is
    // read back.
    platform::FailFileWritesAfter(0, ENOSPC);
    EXPECT_FALSE(updates::WriteUpdateScript(TwoMarkedOfThree(), dir.path(), "Lumivane"));
    platform::FailFileWritesAfter(std::nullopt);
    // The failed write leaves the earlier script as it was and logs one warning with the path and
    // the system's reason.
    EXPECT_EQ(platform::ReadWholeFile(path), updates::UpdateScriptText(none, dir.path(), "Lumivane"));
    EXPECT_EQ(log.Warnings("lumivane.platform.core"),
              QStringList{"Cannot write " + path + ": No space left on device"});
}

TEST(UpdateScript, RunsTheShippedInterpreterUnlessComspecNamesOne)
{
    // An empty COMSPEC falls back to cmd.exe in the program folder; any other value is used as
    // given.
    EXPECT_EQ(updates::ScriptInterpreter("", "/opt/Lumivane"), "/opt/Lumivane/cmd.exe");
    EXPECT_EQ(updates::ScriptInterpreter("/usr/local/bin/cmd", "/opt/Lumivane"), "/usr/local/bin/cmd");
}
