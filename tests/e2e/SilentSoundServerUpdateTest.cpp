// Risk: an update run with speech on waits for good on a phrase that the sound server takes but never plays.
#include "UpdateRunTest.h"

#include "LogCapture.h"
#include "PipeWireSession.h"

#include "platform/speech/EspeakVoice.h"

namespace {

// The window speaks with the real voice, through a sound server without an
// output.
class UpdateRunOnASilentSoundServer : public UpdateRunTest {
protected:
    void SetUp() override
    {
        if (!testsupport::HavePipeWire())
            return;
        ASSERT_TRUE(session.IsRunning()) << session.Log().toStdString();
        session.EnterHere();
        otherVoice = [this] {
            auto made = platform::EspeakVoice::Create();
            espeak = made.get();
            return std::unique_ptr<platform::Voice>(std::move(made));
        };
        UpdateRunTest::SetUp();
    }

    testsupport::PipeWireSession session;
    testsupport::LogCapture log;
    // The window's voice, which the window owns.
    platform::EspeakVoice* espeak = nullptr;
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
    // The voice spoke: its engine started, and the server took its phrases'
    // first samples and then stalled, which is told once.
    ASSERT_NE(espeak, nullptr) << "the window made no voice";
    EXPECT_TRUE(espeak->EngineError().isEmpty()) << espeak->EngineError().toStdString();
    EXPECT_GT(espeak->SampleRate(), 0) << "the engine never started";
    const QStringList warnings = log.Warnings("lumivane.platform.speech");
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith("The sound device stalls (ALSA: stream RUNNING")) << warnings[0].toStdString();
}
