// Risk: the voice blocks the window while its engine or sound output is busy, keeps talking over a new phrase, returns
// from a synchronous call before its phrase is spoken, reads markup aloud, ignores the volume, or stops the program or
// falls silent unexplained when espeak-ng cannot start.
#include "HeldSoundOutput.h"
#include "WaitFor.h"

#include "platform/speech/EspeakVoice.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using platform::EspeakVoice;
using platform::SpeakFlag;
using platform::SpeakFlags;
using platform::VoiceRunningState;

namespace {

constexpr SpeakFlags kSay = SpeakFlag::Async | SpeakFlag::PurgeBeforeSpeak | SpeakFlag::IsXml;

const QString kLongText = QStringLiteral(
    "Checking for updates. A newer version of firmware is available. If you would like to flash this "
    "version now, please turn on your unit, then press Ok. Otherwise, press Cancel to flash at a later time.");

// Collects what the voice synthesises, on the voice's thread.
class Recording {
public:
    platform::SampleSink Sink()
    {
        return [this](const int16_t* samples, int count) {
            std::lock_guard lock(mutex_);
            samples_.insert(samples_.end(), samples, samples + count);
        };
    }
    std::vector<int16_t> Take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(samples_, {});
    }

private:
    std::mutex mutex_;
    std::vector<int16_t> samples_;
};

void WaitUntilDone(const platform::Voice& voice)
{
    testsupport::WaitFor([&] { return voice.RunningState() != VoiceRunningState::Speaking; }, 20000, 5);
    ASSERT_EQ(voice.RunningState(), VoiceRunningState::Done);
}

class EspeakVoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        voice_ = EspeakVoice::CreateToSink(recording_.Sink(), &error);
        ASSERT_TRUE(voice_) << error.toStdString();
    }

    // Speaks and waits for the end; returns what was synthesised.
    std::vector<int16_t> SpeakAll(const QString& text, SpeakFlags flags)
    {
        voice_->Speak(text, flags);
        WaitUntilDone();
        return recording_.Take();
    }

    void WaitUntilDone() { ::WaitUntilDone(*voice_); }

    Recording recording_;
    std::unique_ptr<EspeakVoice> voice_;
};

int Peak(const std::vector<int16_t>& samples)
{
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

} // namespace

TEST_F(EspeakVoiceTest, SpeaksAsynchronouslyAndReportsWhenDone)
{
    voice_->Speak(kLongText, kSay);
    EXPECT_EQ(voice_->RunningState(), VoiceRunningState::Speaking);
    WaitUntilDone();
    // Several seconds of speech.
    EXPECT_GT(recording_.Take().size(), size_t(voice_->SampleRate()) * 3);
}

TEST_F(EspeakVoiceTest, SynchronousSpeechHasEndedWhenTheCallReturns)
{
    voice_->Speak(QStringLiteral("Goodbye"), {});
    EXPECT_EQ(voice_->RunningState(), VoiceRunningState::Done);
    EXPECT_GT(recording_.Take().size(), size_t(voice_->SampleRate()) / 4);
    voice_->Speak(QString(), {}); // the voice's start-up test phrase
    EXPECT_EQ(voice_->RunningState(), VoiceRunningState::Done);
    // An empty phrase sounds nothing, but still waits for what is playing.
    voice_->Speak(kLongText, SpeakFlag::Async);
    voice_->Speak(QString(), {});
    EXPECT_EQ(voice_->RunningState(), VoiceRunningState::Done);
    EXPECT_GT(recording_.Take().size(), size_t(voice_->SampleRate()) * 3);
}

// A purge's cut-off is shown below, with the sound output held.
TEST_F(EspeakVoiceTest, WithoutAPurgePhrasesAreSpokenInTurn)
{
    voice_->Speak(QStringLiteral("Volume 3"), SpeakFlag::Async);
    const size_t queued = SpeakAll(QStringLiteral("Volume 3"), SpeakFlag::Async).size();
    const size_t once = SpeakAll(QStringLiteral("Volume 3"), SpeakFlag::Async).size();
    EXPECT_GT(queued, once * 3 / 2);
}

TEST_F(EspeakVoiceTest, MarkupIsReadAsSsmlOnlyWithTheXmlFlag)
{
    const size_t plain = SpeakAll(QStringLiteral("Lumivane Connected"), SpeakFlag::IsXml).size();
    const size_t marked = SpeakAll(QStringLiteral("<speak>Lumivane Connected</speak>"), SpeakFlag::IsXml).size();
    const size_t readAloud = SpeakAll(QStringLiteral("<speak>Lumivane Connected</speak>"), {}).size();
    // The element only ends the sentence; read aloud, its tags double the phrase.
    EXPECT_LT(marked, plain * 14 / 10);
    EXPECT_GT(readAloud, plain * 18 / 10);
    const size_t paused = SpeakAll(QStringLiteral("Lumivane <break time=\"1s\"/> Connected"), SpeakFlag::IsXml).size();
    EXPECT_GT(paused, plain + size_t(voice_->SampleRate()) * 8 / 10);
}

TEST_F(EspeakVoiceTest, VolumeScalesTheSoundAndStaysInRange)
{
    const int full = Peak(SpeakAll(QStringLiteral("Volume 9"), kSay));
    voice_->SetVolume(20);
    EXPECT_EQ(voice_->Volume(), 20);
    const int quiet = Peak(SpeakAll(QStringLiteral("Volume 9"), kSay));
    EXPECT_GT(quiet, 0);
    EXPECT_LT(quiet, full / 2);

    voice_->SetVolume(150);
    EXPECT_EQ(voice_->Volume(), 100);
    voice_->SetVolume(-5);
    EXPECT_EQ(voice_->Volume(), 0);
    EXPECT_EQ(Peak(SpeakAll(QStringLiteral("Volume 0"), kSay)), 0);
}

TEST(EspeakVoiceStart, OneVoiceHoldsTheEngine)
{
    Recording recording;
    auto first = EspeakVoice::CreateToSink(recording.Sink());
    ASSERT_TRUE(first);
    QString error;
    EXPECT_FALSE(EspeakVoice::CreateToSink(recording.Sink(), &error));
    EXPECT_FALSE(error.isEmpty());
    first.reset();
    EXPECT_TRUE(EspeakVoice::CreateToSink(recording.Sink()));
}

// Runs in a process of its own, as a death test: a process starts espeak's
// engine once, at its first phrase. Ends with status 0 when all went as
// expected, otherwise 1 and what went wrong.
[[noreturn]] void SpeakWithoutVoiceDataThenWithIt()
{
    const auto check = [](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what);
            std::exit(1);
        }
    };
    QTemporaryDir emptyData;
    check(emptyData.isValid(), "temporary folder");
    const QByteArray saved = qgetenv("ESPEAK_DATA_PATH");
    qputenv("ESPEAK_DATA_PATH", emptyData.path().toLocal8Bit());
    Recording recording;
    auto voice = EspeakVoice::CreateToSink(recording.Sink());
    check(voice != nullptr, "the voice is created");
    voice->Speak(QStringLiteral("Lumivane Connected"), {}); // the engine cannot start
    check(voice->RunningState() == VoiceRunningState::Done, "the phrase has ended");
    check(!voice->EngineError().isEmpty(), "the reason is told");
    voice->Speak(QStringLiteral("Goodbye"), kSay);
    voice->Speak(QString(), {});
    check(recording.Take().empty(), "nothing is sounded");
    voice.reset();

    if (saved.isNull())
        qunsetenv("ESPEAK_DATA_PATH");
    else
        qputenv("ESPEAK_DATA_PATH", saved);
    auto next = EspeakVoice::CreateToSink(recording.Sink());
    check(next != nullptr, "the engine is free for the next voice");
    next->Speak(QStringLiteral("Goodbye"), {});
    check(next->EngineError().isEmpty(), "the next voice starts the engine");
    check(!recording.Take().empty(), "the next voice speaks");
    std::exit(0);
}

TEST(EspeakVoiceStartDeathTest, MissingVoiceDataLeavesTheVoiceSilentAndTheNextVoiceStartsTheEngine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SpeakWithoutVoiceDataThenWithIt(), ::testing::ExitedWithCode(0),
                "lumivane.platform.speech: Speech is unavailable");
}

TEST(EspeakVoiceThread, APurgeCutsOffThePhraseBeingSpokenAndNoCallWaitsForTheSoundOutput)
{
    testsupport::HeldSoundOutput output;
    auto voice = EspeakVoice::CreateToSink(output.Sink());
    ASSERT_TRUE(voice);
    voice->Speak(kLongText, {});
    const size_t longAlone = output.Samples();

    output.Hold();
    voice->Speak(kLongText, kSay);
    ASSERT_TRUE(output.WaitUntilThreadWaits());
    // A level pressed twice: each phrase cuts off the one before.
    voice->Speak(QStringLiteral("Volume 3"), kSay);
    voice->Speak(QStringLiteral("4"), kSay);
    voice->SetVolume(50);
    EXPECT_EQ(voice->RunningState(), VoiceRunningState::Speaking);
    EXPECT_EQ(voice->Volume(), 50);
    EXPECT_TRUE(output.ThreadStillWaits()) << "a call waited for the sound output";

    output.LetGo();
    WaitUntilDone(*voice);
    // The long phrase ended at the buffer it was held in; only "4" followed.
    EXPECT_GT(output.Samples(), size_t(0));
    EXPECT_LT(output.Samples(), longAlone / 4);
}

TEST(EspeakVoiceThread, TheSoundSystemVoiceEndsItsPhrasesWithOrWithoutADevice)
{
    QString error;
    auto voice = EspeakVoice::Create(&error);
    ASSERT_TRUE(voice) << error.toStdString();
    voice->Speak(QStringLiteral("9"), kSay);
    WaitUntilDone(*voice);
    voice->Speak(QStringLiteral("Goodbye"), {});
    EXPECT_EQ(voice->RunningState(), VoiceRunningState::Done);
    EXPECT_TRUE(voice->EngineError().isEmpty()) << voice->EngineError().toStdString();
}

TEST(EspeakVoiceThread, ASynchronousCallWaitsForItsOwnPhrasePastTheDeadlineOfTheOneBefore)
{
    testsupport::HeldSoundOutput output;
    auto voice = EspeakVoice::CreateToSink(output.Sink());
    ASSERT_TRUE(voice);
    const QString before = QStringLiteral("Volume 3");
    voice->Speak(before, {});
    const qint64 beforeMs = qint64(output.Samples()) * 1000 / voice->SampleRate();

    // The phrase before is held past its deadline, as a sound output that
    // gives up at it holds the thread a little longer.
    output.Hold();
    voice->Speak(before, SpeakFlag::Async);
    ASSERT_TRUE(output.WaitUntilThreadWaits());
    QElapsedTimer held;
    held.start();
    std::atomic<bool> returned = false;
    std::atomic<size_t> samplesAtReturn = 0;
    std::thread caller([&] {
        voice->Speak(QStringLiteral("Goodbye"), {});
        samplesAtReturn = output.Samples();
        returned = true;
    });
    // The deadline is the phrase's playing time and a second after it started.
    testsupport::WaitFor([&] { return returned.load(); }, int(beforeMs + 1150));
    EXPECT_GT(held.elapsed(), beforeMs + 1000);
    output.LetGo();
    caller.join();
    // Both phrases reached the output before the call returned.
    EXPECT_GT(samplesAtReturn, output.Samples() * 9 / 10)
        << "returned with " << samplesAtReturn << " of " << output.Samples() << " samples played";
    EXPECT_EQ(voice->RunningState(), VoiceRunningState::Done);
}
