// Risk: a sound device that takes a stream but no samples, or a sound library that blocks, holds the voice's callers
// or its end without a bound; or the bound cuts short, or loses samples of, the phrases of a device that plays.
#include "LogCapture.h"
#include "PipeWireSession.h"
#include "WaitFor.h"

#include "platform/speech/EspeakVoice.h"
#include "platform/speech/SoundDevice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

QByteArray FileDeviceInto(const QString& path)
{
    return "pcm.!default { type file slave.pcm \"silent\" file \"" + path.toLocal8Bit()
           + "\" format \"raw\" }\npcm.silent { type null }\n";
}

const QString kStreamOfThisProcess = QStringLiteral("PipeWire ALSA [platform_speech_tests]");

} // namespace

TEST(SoundDeviceOnAServerWithoutOutput, PhrasesEndAsUnheardTheDeviceIsClosedAndTheVoiceEnds)
{
    testsupport::PipeWireSession session;
    ASSERT_TRUE(session.IsRunning()) << session.Log().toStdString();
    session.EnterHere();
    testsupport::LogCapture log;
    auto voice = EspeakVoice::Create();
    ASSERT_TRUE(voice);

    voice->Speak(kPhrase, kSay);
    EXPECT_TRUE(WaitFor([&] { return session.PlaybackStreams().contains(kStreamOfThisProcess); }, kLimitMs, 20))
        << "the phrase never reached the server";
    EXPECT_TRUE(WaitFor([&] { return Done(*voice); }, kLimitMs));
    // The device is tried again, and stalls again.
    voice->Speak(QStringLiteral("Goodbye"), {});
    EXPECT_TRUE(Done(*voice));
    EXPECT_TRUE(WaitFor([&] { return !session.PlaybackStreams().contains(kStreamOfThisProcess); }, kLimitMs, 50))
        << "the stalled device was left open";
    EXPECT_EQ(log.Warnings(kSpeech),
              QStringList{"The sound device takes no samples; the phrases it stalls on go unheard"});

    // Its thread has ended, rather than been left to the process: the
    // engine is free again at once.
    voice.reset();
    EXPECT_TRUE(EspeakVoice::CreateToSink([](const int16_t*, int) {}));
}

TEST(SoundDeviceOnAServerWithAnOutput, EachPhraseIsSpeakingForItsWholePlayingTime)
{
    const auto [samples, rate] = Synthesised(kPhrase);
    ASSERT_GT(rate, 0);
    const qint64 playingMs = samples * 1000 / rate;
    testsupport::PipeWireSession session;
    ASSERT_TRUE(session.IsRunning()) << session.Log().toStdString();
    ASSERT_TRUE(session.AddPlayingOutput()) << session.Log().toStdString();
    session.EnterHere();
    testsupport::LogCapture log;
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

TEST(SoundDeviceThroughAFile, TakesEverySampleInOrderAndDropsWhatACutOffLeaves)
{
    QTemporaryDir dir;
    const QString recorded = dir.filePath(QStringLiteral("recorded.raw"));
    UseAlsaConfiguration(dir, FileDeviceInto(recorded));
    testsupport::LogCapture log;
    std::atomic<bool> cutOff{false};
    std::vector<int16_t> samples(30011);
    std::iota(samples.begin(), samples.end(), int16_t(-15000));
    {
        platform::speech::SoundDevice device(22050, cutOff);
        // Two phrases, in pieces of any size, each played out.
        for (int phrase = 0; phrase < 2; ++phrase) {
            for (size_t at = 0, piece = 1; at < samples.size(); at += piece, piece = piece * 3 + 1)
                ASSERT_TRUE(device.Write(samples.data() + at, int(std::min(piece, samples.size() - at))));
            device.Finish(false);
        }
        // A phrase cut off ends its write at once.
        cutOff = true;
        EXPECT_TRUE(device.Write(samples.data(), int(samples.size())));
        device.Finish(true);
    }
    QFile file(recorded);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QByteArray phrase(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * 2));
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
