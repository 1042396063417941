// Risk: the progress panel sits wrong or shows stale rows, or a list fetch keeps old entries, asks for the wrong
// language or turns a failed fetch into entries.
#include "SelfUpdateRun.h"

namespace {

// Expected only prompt of a program-list run that offers nothing. The list may have loaded with no
// newer file, or come back empty without a connection error.
const QString kNoNewerFirmware = QStringLiteral("There are no new updates available");

// Rows are 75 px apart, and each bar sits 25 px below and 20 px right of its label. For example,
// row 2's label is at y = 240 + 150 = 390 and its bar at y = 415. Bars start at 50 of 0..100,
// which differs from the 0 that a run sets.
TEST_F(SelfUpdate, ThePanelLiesBelowTheLcdWithItsDesignedBarsAndIsHiddenAtLoad)
{
    // The window starts without a unit and its first poll is done, so these checks see the panel
    // before any update run.
    Start();
    const auto& caption = Control<controls::UnicodeLabel>("lblCaption");
    EXPECT_EQ(caption.pos(), QPoint(65, 200));
    // isVisibleTo(form) judges visibility relative to the form, so this holds even when the form
    // itself is not on screen.
    EXPECT_FALSE(caption.isVisibleTo(form.get()));
    EXPECT_TRUE(caption.Transparent());
    for (int i = 0; i < 3; ++i) {
        // Tags any failure below with the row index, since all three rows share these
        // expectations.
        SCOPED_TRACE(i);
        const auto& label = Control<controls::UnicodeLabel>(QStringLiteral("lblProgress_%1").arg(i));
        EXPECT_EQ(label.pos(), QPoint(65, 240 + 75 * i));
        EXPECT_TRUE(label.Transparent());
        EXPECT_FALSE(label.isVisibleTo(form.get()));
        const auto& bar = Control<controls::QXProgress>(QStringLiteral("Progress_%1").arg(i));
        EXPECT_EQ(bar.pos(), QPoint(85, 265 + 75 * i));
        // The bar starts at x = 85, so its right edge is 85 + (kUnitWidth − 175) = kUnitWidth −
        // 90.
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
    // One firmware entry is on the site, so this run ends at the firmware question.
    WriteSiteFile("fw/list_EN.txt", "@LV130_EN.fyx, 1.3.0, 2024-03-09, 1000\r\n");
    StartWithUnit();
    // Every row gets a stale caption, a value of 70 and a shown state, so the expectations pass
    // only if the run rewrites all three rows.
    for (int i = 0; i < 3; ++i) {
        auto& label = Control<controls::UnicodeLabel>(QStringLiteral("lblProgress_%1").arg(i));
        label.SetCaption(QStringLiteral("stale"));
        label.show();
        auto& bar = Control<controls::QXProgress>(QStringLiteral("Progress_%1").arg(i));
        bar.SetValue(70);
        bar.show();
    }
    // Captures the panel while the firmware question is open, which is mid-run, before any answer.
    QList<std::pair<QString, bool>> atQuestion;
    messages.InspectEachWindow([&](QWidget&) { atQuestion = Panel(); });
    // The question is closed without Yes, so the run ends there.
    messages.CloseWindow();
    RunUpdate();
    // The caption shows the offered file with its "@" dropped. Rows 0 and 1 are captioned and
    // shown with bars at 0, and row 2 is emptied and hidden.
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
    // Heard runs inside Speak, so each snapshot shows the panel at the moment that phrase is
    // handed over.
    voice->Heard = [&](const SpokenPhrase& phrase) {
        if (phrase.Text == "Checking for Updates")
            atStart = Panel();
        else if (phrase.Text == "Downloading new program ...")
            atDownload = Panel();
    };
    // Clears the earlier inspector so it does not overwrite atQuestion again during this run.
    messages.InspectEachWindow({});
    // Answers are used in the order the boxes appear. Yes accepts the program question, and Ok
    // dismisses the failure box.
    messages.ClickButton("Yes").ClickButton("Ok");
    RunUpdate();
    // Heard captures locals by reference, so it is cleared before they go out of scope.
    voice->Heard = {};
    // At the checking phrase the rows still hold the firmware captions but are hidden with bars at
    // 0. Hiding comes before recaptioning.
    EXPECT_EQ(atStart, (QList<std::pair<QString, bool>>{{"Checking for Updates ...", true},
                                                        {"Downloading Firmware", false},
                                                        {"0", false},
                                                        {"Installing Firmware", false},
                                                        {"0", false},
                                                        {"", false},
                                                        {"0", false}}));
    // By the download phrase, rows 0 and 1 have program-file captions and are shown at 0.
    EXPECT_EQ(atDownload, (QList<std::pair<QString, bool>>{{"Checking for Updates ...", true},
                                                           {"Downloading Program Files", true},
                                                           {"0", true},
                                                           {"Installing Program Files", true},
                                                           {"0", true},
                                                           {"", false},
                                                           {"0", false}}));
    // The message record spans both runs: 0 is the firmware question, 1 the program question and 2
    // the failure. value() gives an empty default if a box is missing, so the check fails instead
    // of indexing out of range.
    EXPECT_EQ(messages.Shown().value(2).Prompt, kProgramUpdateFailed);
}

TEST_F(SelfUpdate, ListsAreFetchedInTheirLanguageAndReplaceEarlierEntries)
{
    // Only the first and third lines become entries. The junk line and the "../" entry do not, as
    // the count of 2 below shows.
    WriteSiteFile("lumivane/DE/program.txt",
                  "$Lumivane.exe, 1.2.3, 4096\r\njunk\r\n$Lumivane.chm,2024-03-11\r\n$../evil.exe,9.9.9,1\r\n");
    // The line after an entry becomes that entry's notes.
    WriteSiteFile("lumivane/EN/firmware.txt", "@PKG_EN.fyx,1.3.0,2024-03-01,1000\r\nFixes\r\n");
    WriteSiteFile("lumivane/DE/firmware.txt", "@PKG_DE.fyx,1.4.0,2024-04-01,2000\r\n");
    WriteSettingsFor(SiteLocation("lumivane/\?\?/program.txt"), false, {}, {}, "Language=DE\r\n");
    StartWithUnit();
    ModLumivane& s = modLumivane;
    // A seeded old entry. A count of 2 afterwards shows the fetch replaced the list instead of
    // appending to it.
    s.ProgramList.Entries = {ProgramListEntry{"old.exe", "$old.exe", 1, "0.0.1", true}};

    // The program's language decides the program list; its newer files are
    // offered, and the question closed.
    messages.CloseWindow();
    RunUpdate();
    ASSERT_EQ(s.ProgramList.Count(), 2);
    EXPECT_EQ(s.ProgramList.Entries[0].FileName, "Lumivane.exe");
    // The third field gives the size. The dated entry has no third field.
    EXPECT_EQ(s.ProgramList.Entries[0].Size, 4096);
    // LocalName keeps the "$" that FileName drops.
    EXPECT_EQ(s.ProgramList.Entries[1].LocalName, "$Lumivane.chm");
    EXPECT_EQ(s.ProgramList.Entries[1].Version, "2024-03-11");
    EXPECT_EQ(s.ProgramList.Site.Server, server->Server());
    // The language code has been substituted into the path, and the file name is kept apart from
    // it.
    EXPECT_EQ(s.ProgramList.Site.Path, "/lumivane/DE");
    EXPECT_EQ(s.ProgramList.Site.File, "/program.txt");
    ASSERT_EQ(messages.Shown().size(), 1);
    EXPECT_TRUE(messages.Shown()[0].Prompt.contains("Lumivane.exe  v1.2.3"));

    // The unit's language decides the firmware list; English while it is unknown.
    s.ProgramList.URL = SiteLocation("prog/list.txt");
    s.FirmwareList.URL = SiteLocation("lumivane/\?\?/firmware.txt");
    // An unknown unit language falls back to the EN list.
    s.Unit.UnitLanguageIndex = kUnknownLanguage;
    messages.CloseWindow();
    RunUpdate();
    ASSERT_EQ(s.FirmwareList.Count(), 1);
    EXPECT_EQ(s.FirmwareList.Entries[0].BaseName, "PKG_EN");
    // A blank line is appended after the notes, so the file's "Fixes\r\n" becomes "Fixes\r\n\r\n".
    EXPECT_EQ(s.FirmwareList.Entries[0].Notes, "Fixes\r\n\r\n");
    EXPECT_EQ(s.FirmwareList.Site.Path, "/lumivane/EN");
    // The third line of the prompt follows the intro line and a blank line.
    EXPECT_EQ(messages.Shown().value(1).Prompt.section("\r\n", 2, 2), "PKG_EN.fyx  v1.3.0");

    s.Unit.UnitLanguageIndex = FindLanguage("DE");
    messages.CloseWindow();
    RunUpdate();
    ASSERT_EQ(s.FirmwareList.Count(), 1);
    EXPECT_EQ(s.FirmwareList.Entries[0].BaseName, "PKG_DE");
    EXPECT_EQ(s.FirmwareList.Entries[0].VersionNumber.Text(), "1.4.0");
    // Each run adds one box, so this run's question is index 2.
    EXPECT_EQ(messages.Shown().value(2).Prompt.section("\r\n", 2, 2), "PKG_DE.fyx  v1.4.0");
}

// A list that is not fetched is an empty list: a program list that fails
// with the client's status -1 or -2 sends the run offline with its reason,
// and an empty firmware list offers nothing.
TEST_F(SelfUpdate, AListThatCannotBeFetchedLeavesItsListEmpty)
{
    // The only program's version equals the running one, so the "answered" case keeps 1 entry yet
    // offers nothing.
    WriteSiteFile("program.txt", "$Lumivane.exe," + OwnProgramVersion().toLatin1() + ",4096\r\n");
    WriteSiteFile("firmware.txt", "@PKG_EN.fyx,1.3.0,2024-03-01,1000\r\n");
    // Far longer than any list: a single entry whose name goes on for megabytes.
    WriteSiteFile("huge/program.txt", "$Lumivane" + QByteArray(4 << 20, 'x') + ".exe,9.9.9,1\r\n");
    WriteSiteFile("huge/firmware.txt", "@PKG" + QByteArray(4 << 20, 'x') + ".fyx,9.9.9,2024-03-01,1\r\n");
    // A second server over the same site folder. It answers only requests that carry the
    // credentials passed here.
    HttpTestServer guarded(siteDir.path(), QStringLiteral("user:secret"));
    ASSERT_TRUE(guarded.IsRunning()) << guarded.Error().toStdString();
    RefusingPort refusing;
    StartWithUnit();

    // The offline prompt; %1 is filled with the reason for the failure.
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
    // A 404 and a refused connection both give the network reason, and a 401 gives its own reason.
    // The oversized reply and the location without a server both leave the list empty without
    // going offline.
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
        // With no folder, the location is the bare file name, with no leading slash.
        const QString folder = c.folder.isEmpty() ? QString() : c.folder + u'/';
        // Seeding an old entry shows that a failed fetch clears the list instead of keeping it.
        s.ProgramList.Entries = {ProgramListEntry{"old.exe", "$old.exe", 1, "0.0.1", true}};
        s.ProgramList.URL = folder + "program.txt";
        s.FirmwareList.URL = SiteLocation("fw/list_??.txt");
        // A fresh answerer per run, so Shown() holds only this run's boxes.
        testsupport::MessageBoxAnswerer programRun;
        programRun.ClickButton("Ok");
        RunUpdate();
        EXPECT_EQ(s.ProgramList.Count(), c.entries);
        EXPECT_EQ(Prompts(programRun.Shown()), QStringList{c.programListEnd});

        // A default firmware entry is seeded, so a count of 0 proves the list was replaced.
        s.FirmwareList.Entries = {FirmwareListEntry{}};
        s.ProgramList.URL = SiteLocation("prog/list.txt");
        s.FirmwareList.URL = folder + "firmware.txt";
        testsupport::MessageBoxAnswerer firmwareRun;
        // Closes the single box, whether it is the firmware question or the nothing-new prompt.
        firmwareRun.CloseWindow();
        RunUpdate();
        EXPECT_EQ(s.FirmwareList.Count(), c.entries);
        ASSERT_EQ(firmwareRun.Shown().size(), 1);
        // The firmware question appears exactly when the fetched list holds its one entry.
        EXPECT_EQ(firmwareRun.Shown()[0].Prompt.startsWith("A newer version of firmware is available."), c.entries == 1)
            << firmwareRun.Shown()[0].Prompt.toStdString();
    }
}

} // namespace
