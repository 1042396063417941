// Risk: settings load to wrong values or defaults, or save a file peers cannot read back.
#include "app/Languages.h"
#include "app/ProgramState.h"
#include "app/Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test writes its settings file into a temporary directory that is removed with the fixture,
// then loads it against fixed window metrics.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        InitLanguages();
        path = dir.filePath("Lumivane.ini");
    }

    // QIODevice::WriteOnly truncates, so each Load replaces the whole file. The ASSERT only leaves
    // this helper, not the calling test.
    void Write(const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray Read()
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    StoredSettings Load(const QByteArray& bytes)
    {
        Write(bytes);
        return LoadSettings(path, metrics);
    }

    QTemporaryDir dir;
    QString path;
    // With these metrics the default window is centred: top = (10800 - 2955) / 2 = 3922 and left =
    // (19200 - 8055) / 2 = 5572.
    WindowMetrics metrics{8055, 2955, 19200, 10800};
};

} // namespace

TEST_F(SettingsTest, MissingOrHeaderOnlyFileGivesDefaults)
{
    // An empty file and a file holding only the group header must both give every default.
    for (const QByteArray& content : {QByteArray(), QByteArray("[lumivane]\r\n")}) {
        const StoredSettings stored = Load(content);
        const ProgramSettings& s = stored.Settings;
        EXPECT_EQ(s.WindowTop, (10800 - 2955) / 2);
        EXPECT_EQ(s.WindowLeft, (19200 - 8055) / 2);
        EXPECT_EQ(s.LcdLevel, 5);
        EXPECT_EQ(s.SoundLevel, 9);
        EXPECT_FALSE(s.AdminMode);
        EXPECT_FALSE(s.Internet);
        EXPECT_EQ(s.LanguageIndex, 0);
        EXPECT_EQ(stored.ProgramListURL, DefaultProgramURL());
        EXPECT_EQ(stored.FirmwareListURL, DefaultFirmwareURL());
        EXPECT_FALSE(stored.ProgramListURLSet);
        EXPECT_FALSE(stored.FirmwareListURLSet);
        EXPECT_EQ(stored.FwVersion.Text(), "0.0.0");
    }
    EXPECT_TRUE(DefaultProgramURL().contains(".invalid/"));
    EXPECT_TRUE(DefaultFirmwareURL().contains("??"));
}

TEST_F(SettingsTest, ReadsEveryKeyOfItsGroupOnly)
{
    // Group and key names match in any case, and spaces around = are ignored. The Top before the
    // header and the Left under [OTHER] must not be read, and Unknown is skipped. Numbers follow
    // the NumberFromText rule: 1200.5 gives 1200, 1201.5 gives 1202, and 99999999999 clamps to
    // 2147483647.
    const StoredSettings stored =
        Load("Top=1\r\n[LUMIVANE]\r\nTOP = 1200.5\r\nLeft=1201.5\r\nlcdlevel=-3\r\nSoundLevel=99999999999\r\n"
             "AdminMode=true\r\nInternet=TRUE\r\nLanguage=fr\r\nsURL=\r\nfURL=u:p@host/dir/fw??.txt\r\n"
             "LVVersion=1.2\r\nFileVersion=1.2.3.4\r\nFilename=pack-EN.fyx\r\nUnknown=5\r\n"
             "[OTHER]\r\nLeft=7\r\n");
    const ProgramSettings& s = stored.Settings;
    EXPECT_EQ(s.WindowTop, 1200);
    EXPECT_EQ(s.WindowLeft, 1202);
    EXPECT_EQ(s.LcdLevel, -3);
    EXPECT_EQ(s.SoundLevel, 2147483647);
    EXPECT_TRUE(s.AdminMode);
    EXPECT_TRUE(s.Internet);
    // Language=fr gives index 3; the lower-case code is accepted.
    EXPECT_EQ(s.LanguageIndex, 3);
    // An empty sURL still counts as set, and it keeps its empty value instead of the default URL.
    EXPECT_TRUE(stored.ProgramListURLSet);
    EXPECT_EQ(stored.ProgramListURL, "");
    EXPECT_EQ(stored.FirmwareListURL, "u:p@host/dir/fw??.txt");
    EXPECT_EQ(stored.FwVersion.Text(), "1.2.0");
    EXPECT_EQ(s.FileVersion.Text(), "1.2.3");
    EXPECT_EQ(s.FirmwareFileName, "pack-EN.fyx");
}

TEST_F(SettingsTest, BooleansAndLanguagesAcceptOnlyTheirWords)
{
    const struct {
        const char* admin;
        bool expected;
    } cases[] = {{"true", true}, {"TRUE", true}, {"1", false}, {"yes", false}, {"", false}};
    for (const auto& c : cases) {
        // Only the word true, in any case, turns AdminMode on; 1, yes and an empty value leave it
        // off. The unknown language XX falls back to index 0 each time.
        const StoredSettings stored = Load(QByteArray("[LUMIVANE]\r\nAdminMode=") + c.admin + "\r\nLanguage=XX\r\n");
        EXPECT_EQ(stored.Settings.AdminMode, c.expected) << c.admin;
        EXPECT_EQ(stored.Settings.LanguageIndex, 0);
    }
}

TEST_F(SettingsTest, SavesTheWholeFileInKeyOrder)
{
    // The kept record is loaded from a file, and a local copy of it is edited and then saved.
    KeepSettings(Load("[LUMIVANE]\r\nsURL=\r\nLVVersion=3.4.5\r\nUnknown=1\r\nLanguage=RU\r\n"));
    StoredSettings record = KeptSettings();
    record.Settings.WindowTop = 1500;
    record.Settings.WindowLeft = -20;
    record.Settings.FileVersion = {2, 5, 300};
    record.Settings.FirmwareFileName = "pack-RU.fyx";
    ASSERT_TRUE(SaveSettings(path, record));
    // Keys are written in a fixed order, with names padded to one column and lines ending in CRLF.
    // AdminMode and Internet are left out while false, and LVVersion and the unknown key are not
    // written. sURL stays because it was set, even though empty; fURL is left out because it never
    // was.
    EXPECT_EQ(Read(), QByteArray("[LUMIVANE]\r\n"
                                 "   Top          = 1500\r\n"
                                 "   Left         = -20\r\n"
                                 "   LcdLevel     = 5\r\n"
                                 "   SoundLevel   = 9\r\n"
                                 "   Language     = RU\r\n"
                                 "   sURL         =\r\n"
                                 "   FileVersion  = 2.5.300\r\n"
                                 "   Filename     = pack-RU.fyx\r\n"));

    record.Settings.AdminMode = true;
    record.Settings.Internet = true;
    ASSERT_TRUE(SaveSettings(path, record));
    const QByteArray saved = Read();
    // Once true, both flags are written as True, with AdminMode directly before Internet.
    EXPECT_TRUE(saved.contains("   AdminMode    = True\r\n   Internet     = True\r\n"));
    EXPECT_FALSE(saved.contains("fURL"));
    // Saving writes the file only.
    EXPECT_EQ(modLumivane.Settings.WindowTop, (10800 - 2955) / 2);
    EXPECT_FALSE(modLumivane.Settings.AdminMode);
}
