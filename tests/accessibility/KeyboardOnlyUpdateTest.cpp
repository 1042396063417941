// Risk: a user with only a keyboard and a screen reader cannot update the unit: a box's question or buttons are not
// read, Enter or Tab does not answer it, or the progress bars tell nothing while the update runs.
#include "ProgramForAReader.h"

#include <QFile>
#include <QJsonArray>

namespace {

double ValueOf(const QJsonObject& bar, const char* which)
{
    return bar.value("value").toObject().value(QLatin1String(which)).toDouble();
}

// The first showing progress bar whose value lies strictly between its ends.
bool ABarIsUnderWay(const QJsonObject& tree)
{
    for (const QJsonObject& bar : testsupport::FindAccessible(tree, "progress bar")) {
        if (testsupport::HasState(bar, "showing") && ValueOf(bar, "current") > ValueOf(bar, "minimum")
            && ValueOf(bar, "current") < ValueOf(bar, "maximum"))
            return true;
    }
    return false;
}

// The showing box (an alert) whose message holds `text`.
std::optional<QJsonObject> BoxSaying(const QJsonObject& tree, const QString& text)
{
    for (const QJsonObject& box : testsupport::FindAccessible(tree, "alert")) {
        if (testsupport::HasState(box, "showing") && box.value("description").toString().contains(text))
            return box;
    }
    return std::nullopt;
}

class KeyboardOnly : public ProgramForAReader {
protected:
    QJsonObject WaitForBox(const QString& text) const
    {
        const QJsonObject tree = ReadUntil([&](const QJsonObject& t) { return BoxSaying(t, text).has_value(); },
                                           qPrintable("a box saying " + text));
        return BoxSaying(tree, text).value_or(QJsonObject());
    }
    void LetTheDownloadGo() const
    {
        QFile gate(siteDir.filePath("go"));
        ASSERT_TRUE(gate.open(QIODevice::WriteOnly));
    }
};

} // namespace

TEST_F(KeyboardOnly, FromTheUpdateKeyToTheSuccessBox)
{
    StartProgram();
    WaitUntilTheUnitIsFound();
    Activate("Lumivane");
    TabTo("Check for updates");
    Type({"space"});

    // The question, read as the reader reads a box that comes up: its title,
    // its message and its buttons, the default one marked.
    const QJsonObject question = WaitForBox("Do you wish to download?");
    EXPECT_EQ(question.value("name").toString(), "Lumivane Update");
    EXPECT_TRUE(question.value("description").toString().contains("v1.2.8\nFaster satellite fix"));
    const std::optional<QJsonObject> yes = Showing(question, "push button", "Yes");
    ASSERT_TRUE(yes);
    EXPECT_TRUE(testsupport::HasState(*yes, "is default"));
    EXPECT_TRUE(Showing(question, "push button", "No"));
    EXPECT_TRUE(yes->value("actions").toArray().contains("Press"));
    Type({"Return"});

    // The download holds after its first piece: its bar is under way.
    ReadUntil(ABarIsUnderWay, "a progress bar under way");
    LetTheDownloadGo();

    // The unit is powered down for the download and comes back on; the
    // confirmation's Ok is usable once it has.
    const QJsonObject ok = ReadUntil(
        [](const QJsonObject& t) {
            const std::optional<QJsonObject> button = Showing(t, "push button", "Ok");
            return button && testsupport::HasState(*button, "enabled");
        },
        "the confirmation's Ok enabled");
    EXPECT_FALSE(testsupport::FindAccessible(ok, "dialog", QString("Lumivane Update")).isEmpty());
    TabTo("Ok");
    Type({"Return"});

    const QJsonObject success = WaitForBox("Installed Successfully");
    EXPECT_TRUE(Showing(success, "push button", "Ok"));
    const QJsonObject tree = Read();
    QList<double> bars;
    for (const QJsonObject& bar : testsupport::FindAccessible(tree, "progress bar")) {
        if (testsupport::HasState(bar, "showing"))
            bars << ValueOf(bar, "current");
    }
    EXPECT_EQ(bars, (QList<double>{100, 100})) << "the download's and the flash's bars";
    Type({"Return"});
    ReadUntil([](const QJsonObject& t) { return !BoxSaying(t, "Installed Successfully"); }, "the success box gone");
    EXPECT_EQ(unit.Status().value("firmware").toString(), kNewFirmware);
}
