// Risk: a sound device that takes a stream but no samples, whose server stops mid-phrase, or a sound library that
// blocks, holds the voice's callers or its end without a bound or falls silent without a word; or the bound cuts
// short, or loses samples of, the phrases of a device that plays.
#include "LogCapture.h"
#include "PipeWireSession.h"
#include "WaitFor.h"

#include "platform/speech/EspeakVoice.h"
#include "platform/speech/SoundDevice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <vector>

using platform::EspeakVoice;
using platform::SpeakFlag;
using platform::SpeakFlags;
using platform::VoiceRunningState;
using testsupport::WaitFor;

namespace {

constexpr SpeakFlags kSay = SpeakFlag::Async | SpeakFlag::PurgeBeforeSpeak | SpeakFlag::IsXml;
const QString kPhrase = QStringLiteral("Checking for Updates");
constexpr const char* kSpeech = "lumivane.platform.speech";
constexpr int kLimitMs = 30000;

bool Done(const platform::Voice& voice)
{
    return voice.RunningState() == VoiceRunningState::Done;
}

// The samples espeak-ng makes of `text`, counted through a sink, and its rate.
std::pair<qint64, int> Synthesised(const QString& text)
{
    qint64 samples = 0;
    auto voice = EspeakVoice::CreateToSink([&](const int16_t*, int count) { samples += count; });
    if (!voice)
        return {0, 0};
    voice->Speak(text, {});
    return {samples, voice->SampleRate()};
}

// This process's ALSA reads `text` as its whole configuration.
void UseAlsaConfiguration(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("alsa.conf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text), text.size());
    file.close();
    qputenv("ALSA_CONFIG_PATH", path.toLocal8Bit());
}

// ALSA's `file` device, which writes what its slave device takes into `path`.
QByteArray FileDeviceInto(const QString& path, const QByteArray& slave = "{ type null }")
{
    return "pcm.!default { type file slave.pcm " + slave + " file \"" + path.toLocal8Bit() + "\" format \"raw\" }\n";
}

QByteArray Recorded(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A phrase of 1.4 s at 22,050 samples a second, each sample unlike its
// neighbours, and its bytes.
std::vector<int16_t> Ramp()
{
    std::vector<int16_t> samples(30011);
    std::iota(samples.begin(), samples.end(), int16_t(-15000));
    return samples;
}

QByteArray Bytes(const std::vector<int16_t>& samples)
{
    return QByteArray(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * 2));
}

// Writes `samples` to `device` in pieces of growing size, then plays them out.
void Play(platform::speech::SoundDevice& device, const std::vector<int16_t>& samples)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (size_t at = 0, piece = 1; at < samples.size(); at += piece, piece = piece * 3 + 1)
        ASSERT_TRUE(device.Write(samples.data() + at, int(std::min(piece, samples.size() - at)), deadline));
    device.Finish(false, deadline);
}

const QString kStreamOfThisProcess = QStringLiteral("PipeWire ALSA [platform_speech_tests]");

// The voice on a PipeWire session of the test's own, entered by this process.
class SoundDeviceOnPipeWire : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::HavePipeWire())
            return;
        ASSERT_TRUE(session.IsRunning()) << session.Log().toStdString();
        session.EnterHere();
    }

    bool Streaming() const { return session.PlaybackStreams().contains(kStreamOfThisProcess); }

    testsupport::PipeWireSession session;
    testsupport::LogCapture log;
};

} // namespace

TEST_F(SoundDeviceOnPipeWire, WithoutAnOutputPhrasesEndUnheardTheDeviceIsClosedAndToldOnceAndTheVoiceEnds)
{
    auto voice = EspeakVoice::Create();
    ASSERT_TRUE(voice);

    voice->Speak(kPhrase, kSay);
    EXPECT_TRUE(WaitFor([&] { return Streaming(); }, kLimitMs, 20)) << "the phrase never reached the server";
    EXPECT_TRUE(WaitFor([&] { return Done(*voice); }, kLimitMs));
    // The device is tried again, and stalls again.
    voice->Speak(QStringLiteral("Goodbye"), {});
    EXPECT_TRUE(Done(*voice));
    EXPECT_TRUE(WaitFor([&] { return !Streaming(); }, kLimitMs, 50)) << "the stalled device was left open";
    const QStringList warnings = log.Warnings(kSpeech);
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith("The sound device stalls (ALSA: stream RUNNING")) << warnings[0].toStdString();

    // Its thread has ended, rather than been left to the process: the
    // engine is free again at once.
    voice.reset();
    EXPECT_TRUE(EspeakVoice::CreateToSink([](const int16_t*, int) {}));
}

TEST_F(SoundDeviceOnPipeWire, WithAnOutputEachPhraseIsSpeakingForItsWholePlayingTime)
{
    const auto [samples, rate] = Synthesised(kPhrase);
    ASSERT_GT(rate, 0);
    const qint64 playingMs = samples * 1000 / rate;
    ASSERT_TRUE(session.AddPlayingOutput()) << session.Log().toStdString();
    auto voice = EspeakVoice::Create();
    ASSERT_TRUE(voice);

    // Twice: the device stays open between phrases.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QElapsedTimer speaking;
        speaking.start();
        voice->Speak(kPhrase, kSay);
        ASSERT_TRUE(WaitFor([&] { return Done(*voice); }, kLimitMs, 5));
        // The last buffer may still be in the server when the device has taken it.
        EXPECT_GE(speaking.elapsed(), playingMs - 100);
    }
    EXPECT_TRUE(log.Warnings(kSpeech).isEmpty()) << log.Warnings(kSpeech).join(u'\n').toStdString();
}

TEST_F(SoundDeviceOnPipeWire, WithAnOutputThatPushesBackTheDeviceTakesEverySampleInOrder)
{
    ASSERT_TRUE(session.AddPlayingOutput()) << session.Log().toStdString();
    // What the server takes is recorded on the way; it takes a buffer's
    // worth at once and the rest in real time.
    QTemporaryDir dir;
    const QString recorded = dir.filePath(QStringLiteral("recorded.raw"));
    UseAlsaConfiguration(dir, FileDeviceInto(recorded, "{ type pipewire }"));
    platform::speech::CutOff cutOff;
    const std::vector<int16_t> samples = Ramp();
    {
        platform::speech::SoundDevice device(22050, cutOff);
        Play(device, samples);
    }
    EXPECT_TRUE(Recorded(recorded) == Bytes(samples))
        << "the server took " << Recorded(recorded).size() << " bytes of " << samples.size() * 2;
    EXPECT_TRUE(log.Warnings(kSpeech).isEmpty()) << log.Warnings(kSpeech).join(u'\n').toStdString();
}

TEST_F(SoundDeviceOnPipeWire, StoppedMidPhraseTheServerIsToldOnceWithItsReasonAndTheVoiceEnds)
{
    ASSERT_TRUE(session.AddPlayingOutput()) << session.Log().toStdString();
    auto voice = EspeakVoice::Create();
    ASSERT_TRUE(voice);

    voice->Speak(QStringLiteral("Checking for updates. A newer version of firmware is available."), kSay);
    ASSERT_TRUE(WaitFor([&] { return Streaming(); }, kLimitMs, 20)) << "the phrase never reached the server";
    session.StopServer();
    ASSERT_TRUE(WaitFor([&] { return !log.Warnings(kSpeech).isEmpty(); }, kLimitMs)) << "silent without a word";
    const QRegularExpression givenUp(QStringLiteral("^The sound device .+ \\(ALSA: .+\\); "));
    EXPECT_TRUE(givenUp.match(log.Warnings(kSpeech)[0]).hasMatch()) << log.Warnings(kSpeech)[0].toStdString();
    EXPECT_TRUE(WaitFor([&] { return Done(*voice); }, kLimitMs));
    // The phrases after it find no device, which is told once.
    voice->Speak(QStringLiteral("Goodbye"), {});
    voice->Speak(QStringLiteral("Goodbye"), {});
    EXPECT_EQ(log.Warnings(kSpeech).size(), 2) << log.Warnings(kSpeech).join(u'\n').toStdString();
    EXPECT_TRUE(log.Warnings(kSpeech).last().startsWith("No sound device could be opened (ALSA: "));

    voice.reset();
    EXPECT_TRUE(EspeakVoice::CreateToSink([](const int16_t*, int) {}));
}

TEST(SoundDeviceThroughAFile, TakesEverySampleInOrderAndDropsWhatACutOffLeaves)
{
    QTemporaryDir dir;
    const QString recorded = dir.filePath(QStringLiteral("recorded.raw"));
    UseAlsaConfiguration(dir, FileDeviceInto(recorded));
    testsupport::LogCapture log;
    platform::speech::CutOff cutOff;
    const std::vector<int16_t> samples = Ramp();
    {
        platform::speech::SoundDevice device(22050, cutOff);
        // Two phrases, each played out.
        Play(device, samples);
        Play(device, samples);
        // A phrase cut off ends its write at once.
        cutOff.Set();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        EXPECT_TRUE(device.Write(samples.data(), int(samples.size()), deadline));
        device.Finish(true, deadline);
    }
    const QByteArray bytes = Recorded(recorded);
    const QByteArray phrase = Bytes(samples);
    EXPECT_EQ(bytes.size(), 2 * phrase.size());
    EXPECT_TRUE(bytes == phrase + phrase) << "the samples reached the device out of order";
    EXPECT_TRUE(log.Warnings(kSpeech).isEmpty()) << log.Warnings(kSpeech).join(u'\n').toStdString();
}

TEST(SoundDeviceThroughAPipeNobodyReads, ALibraryThatBlocksHoldsNeitherTheCallersNorTheVoicesEnd)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Read at the test's will only, through a pipe the first phrase fills.
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
    UseAlsaConfiguration(dir, FileDeviceInto(pipe));
    auto voice = EspeakVoice::Create();
    ASSERT_TRUE(voice);

    voice->Speak(kPhrase, kSay);
    EXPECT_TRUE(WaitFor([&] { return Done(*voice); }, kLimitMs));
    voice->Speak(QStringLiteral("Goodbye"), {});
    EXPECT_TRUE(Done(*voice));
    voice.reset();
    // The thread is still held in the library, so the engine is not free...
    EXPECT_FALSE(EspeakVoice::CreateToSink([](const int16_t*, int) {}));
    // ...until the pipe is read and the thread ends on its own.
    char drained[4096];
    EXPECT_TRUE(WaitFor(
        [&] {
            while (::read(reader, drained, sizeof drained) > 0) {}
            return EspeakVoice::CreateToSink([](const int16_t*, int) {}) != nullptr;
        },
        kLimitMs));
    ::close(reader);
}
