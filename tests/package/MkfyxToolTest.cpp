// Risk: the mkfyx command line writes a package other than the one asked for, or leaves a file behind after a usage
// error.
#include "PackageTestSupport.h"

#include "package/FYXclass.h"

#include <QFileInfo>
#include <QProcess>

namespace {

class MkfyxTool : public PackageFolder {
protected:
    struct Outcome {
        int exitCode = -1;
        QString output;
    };
    // Runs the built mkfyx tool, waiting up to 30 s. It returns the exit code and the trimmed
    // standard output, which is the path written.
    Outcome Run(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral(MKFYX_PATH), arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed()};
    }
};

TEST_F(MkfyxTool, WritesThePackageTheCommandLineDescribes)
{
    const QString dataPath = WriteBytes("app.bin", "123456789");
    const Outcome outcome = Run({"--language", "de", "--version", "2.5.300", "--date", "2024-03-01", "--time",
                                 "10:20:30", "--member", "block=10,file=" + dataPath + ",version=1.2.-3", "--member",
                                 "block=50,size=20000,seed=7,name=DB.BIN,crc=0xCBF43926,date=x", dir.filePath("FW_")});
    ASSERT_EQ(outcome.exitCode, 0);
    // The language is upper-cased and appended to the "FW_" prefix with the .fyx extension.
    EXPECT_EQ(outcome.output, dir.filePath("FW_DE.fyx"));

    FYXclass fyx;
    ASSERT_EQ(fyx.OpenFile(outcome.output), FYXclass::OpenResult::Opened);
    EXPECT_EQ(fyx.Language(), "DE");
    EXPECT_EQ(fyx.FyxMajor(), 2);
    EXPECT_EQ(fyx.FyxMinor(), 5);
    EXPECT_EQ(fyx.FyxRevision(), 300);
    EXPECT_EQ(fyx.FyxDate(), "2024-03-01");
    EXPECT_EQ(fyx.FyxTime(), "10:20:30");
    ASSERT_EQ(fyx.FileCount(), 2);

    // The name comes from the data file's name, and version "1.2.-3" gives revision -3. The CRC
    // and the date come from the data and the package date.
    EXPECT_EQ(fyx.Filename(1), "app.bin");
    EXPECT_EQ(fyx.FileBlock(1), 10);
    EXPECT_EQ(fyx.FileRevision(1), -3);
    EXPECT_EQ(fyx.FileCRC(1), -873187034);
    EXPECT_EQ(fyx.FileDate(1), "2024-03-01");

    EXPECT_EQ(fyx.Filename(2), "DB.BIN");
    // The major version comes from the package version. The date "x" is padded with spaces to ten
    // characters, and the time comes from --time.
    EXPECT_EQ(fyx.FileMajor(2), 2);
    EXPECT_EQ(fyx.FileDate(2), "x         ");
    EXPECT_EQ(fyx.FileTime(2), "10:20:30");
    EXPECT_EQ(fyx.FileLen(2), 20000);
    // Data is stored back to back, so member 2 starts right after member 1's 9 bytes.
    EXPECT_EQ(fyx.FilePos(2), fyx.FilePos(1) + 9);
    ASSERT_TRUE(platform::SeekNumberedFile(fyx.Handle(), fyx.FilePos(2) - 1));
    // The bytes read back equal the pattern from seed=7, and the seek uses FilePos - 1 because
    // positions count from 1.
    EXPECT_EQ(platform::ReadNumberedFile(fyx.Handle(), 20000), PatternBytes(20000, 7));

    RecordingBar bar;
    int64_t done = 0;
    int64_t total = 0;
    EXPECT_TRUE(fyx.CheckCRC(1, bar, done, total));
    EXPECT_FALSE(fyx.CheckCRC(2, bar, done, total)); // the stored CRC is a lie
}

TEST_F(MkfyxTool, DamageOptionsWriteRefusedPackages)
{
    const QString idPath = dir.filePath("id_en.fyx");
    ASSERT_EQ(Run({"--id", "XY", "--member", "block=1,size=10", idPath}).exitCode, 0);
    const QString cutPath = dir.filePath("cut_en.fyx");
    ASSERT_EQ(Run({"--truncate", "30", "--member", "block=1,size=10", cutPath}).exitCode, 0);
    // The tool cut the file to 30 bytes, past the 27-byte header but inside the table.
    EXPECT_EQ(QFileInfo(cutPath).size(), 30);
    const QString lyingPath = dir.filePath("lie_en.fyx");
    // The position is given as an explicit hexadecimal value, far beyond the file's end, so the
    // package must be refused.
    ASSERT_EQ(Run({"--member", "block=1,size=10,pos=0x7fffffff", lyingPath}).exitCode, 0);

    FYXclass fyx;
    EXPECT_EQ(fyx.OpenFile(idPath), FYXclass::OpenResult::NotAPackage);
    // After this refusal the ID read from the header is still reported.
    EXPECT_EQ(fyx.FyxID(), "XY");
    EXPECT_EQ(fyx.OpenFile(cutPath), FYXclass::OpenResult::NotAPackage);
    EXPECT_EQ(fyx.OpenFile(lyingPath), FYXclass::OpenResult::NotAPackage);
}

TEST_F(MkfyxTool, UsageErrorsWriteNothing)
{
    const QString out = dir.filePath("bad_en.fyx");
    const QStringList cases[] = {
        {"--member", "size=10", out},
        {"--member", "block=1", out},
        {"--member", "block=1,size=10,file=x", out},
        {"--member", "block=1,file=" + dir.filePath("missing.bin"), out},
        {"--member", "block=1,size=10,colour=red", out},
        {"--version", "1.2", out},
        {"--version", "1.2.40000", out},
        {"--unknown", out},
        {},
    };
    for (const QStringList& arguments : cases) {
        EXPECT_EQ(Run(arguments).exitCode, 2) << arguments.join(' ').toStdString();
        // Exit code 2 and no output file, whichever error it was.
        EXPECT_FALSE(QFileInfo::exists(out)) << arguments.join(' ').toStdString();
    }
}

} // namespace
