// Risk: an update run with speech on waits for good on a phrase that the sound server takes but never plays.
#include "UpdateRunTest.h"

#include "PipeWireSession.h"

#include "platform/speech/EspeakVoice.h"

namespace {

// The window speaks with the real voice, through a sound server without an
// output.
class UpdateRunOnASilentSoundServer : public UpdateRunTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.IsRunning()) << session.Log().toStdString();
        session.EnterHere();
        otherVoice = [] { return std::unique_ptr<platform::Voice>(platform::EspeakVoice::Create()); };
        UpdateRunTest::SetUp();
    }

    testsupport::PipeWireSession session;
};

} // namespace

TEST_F(UpdateRunOnASilentSoundServer, ReachesTheDownloadQuestion)
{
    WritePackage(SitePath("fw/LV130_EN.fyx"), 1, 3, 0);
    WriteSiteFile("fw/list_EN.txt", "Firmware for English units\r\n"
                                        + ListEntry("LV130_EN.fyx", "1.3.0", "2024-03-09", {"Faster satellite fix"}));
    WriteSettingsFor();
    StartWithUnit();
    messages.ClickButton("No");
    RunUpdate();

    EXPECT_EQ(Prompts(messages.Shown()),
              QStringList{"A newer version of firmware is available.\r\n\r\nLV130_EN.fyx  v1.3.0\r\n"
                          "Faster satellite fix\r\n\r\nDo you wish to download?"});
}
