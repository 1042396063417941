#include "platform/speech/EspeakVoice.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace platform {

namespace {

constexpr int kStartWaitMs = 200;

std::atomic<bool> engineHeld{false};
// While a purge runs, the phrase being synthesised is told to stop.
std::atomic<bool> purging{false};
// Set before the engine starts and cleared after it stops, so espeak's thread
// never sees it change.
SampleSink activeSink;
// Phrases espeak has finished, counted from its end-of-message events.
std::atomic<unsigned> finishedPhrases{0};

void CountFinishedPhrases(const espeak_EVENT* events)
{
    for (const espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_MSG_TERMINATED)
            ++finishedPhrases;
    }
}

int ReceiveSamples(short* samples, int count, espeak_EVENT* events)
{
    CountFinishedPhrases(events);
    if (purging)
        return 1; // abort the phrase
    if (activeSink && samples && count > 0)
        activeSink(samples, count);
    return 0;
}

QString StatusText(espeak_ng_STATUS status)
{
    char text[512] = {};
    espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

void Report(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

std::unique_ptr<EspeakVoice> EspeakVoice::Create(QString* error)
{
    return Start(true, {}, error);
}

std::unique_ptr<EspeakVoice> EspeakVoice::CreateToSink(SampleSink sink, QString* error)
{
    return Start(false, std::move(sink), error);
}

std::unique_ptr<EspeakVoice> EspeakVoice::Start(bool toSoundSystem, SampleSink sink, QString* error)
{
    if (engineHeld.exchange(true)) {
        Report(error, QStringLiteral("espeak-ng is already in use by another voice"));
        return nullptr;
    }
    // The data path comes from ESPEAK_DATA_PATH or espeak's built-in default.
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    if (status != ENS_OK) {
        // Nothing was started, so there is nothing to terminate.
        engineHeld = false;
        Report(error, QStringLiteral("espeak-ng cannot start: %1").arg(StatusText(status)));
        return nullptr;
    }
    activeSink = std::move(sink);
    // Without ENOUTPUT_MODE_SYNCHRONOUS espeak synthesises on its own thread.
    status = espeak_ng_InitializeOutput(toSoundSystem ? ENOUTPUT_MODE_SPEAK_AUDIO : espeak_ng_OUTPUT_MODE(0), 0, nullptr);
    if (status == ENS_OK) {
        espeak_SetSynthCallback(ReceiveSamples);
        status = espeak_ng_SetVoiceByName("en");
    }
    if (status != ENS_OK) {
        espeak_Terminate();
        activeSink = {};
        engineHeld = false;
        Report(error, QStringLiteral("espeak-ng cannot start: %1").arg(StatusText(status)));
        return nullptr;
    }
    std::unique_ptr<EspeakVoice> voice(new EspeakVoice(espeak_ng_GetSampleRate()));
    voice->SetVolume(voice->volume_);
    return voice;
}

EspeakVoice::EspeakVoice(int sampleRate) : sampleRate_(sampleRate) {}

EspeakVoice::~EspeakVoice()
{
    espeak_Cancel();
    espeak_Terminate();
    activeSink = {};
    engineHeld = false;
}

void EspeakVoice::Speak(const QString& text, SpeakFlags flags)
{
    if (flags.testFlag(SpeakFlag::PurgeBeforeSpeak)) {
        // espeak_Cancel empties the queue and waits for the running phrase to
        // end; without a sound device to interrupt, only the callback's abort
        // ends it early.
        purging = true;
        espeak_Cancel();
        purging = false;
        // The cancel also drops a volume change still waiting in espeak's queue.
        espeak_SetParameter(espeakVOLUME, volume_, 0);
    }
    if (text.isEmpty()) {
        // Nothing to sound, so nothing goes to espeak. A synchronous call
        // still waits for what is playing, more finely than
        // espeak_Synchronize's 20 ms poll: the program speaks one at start-up.
        if (!flags.testFlag(SpeakFlag::Async)) {
            while (espeak_IsPlaying())
                QThread::msleep(1);
        }
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    unsigned options = espeakCHARS_UTF8;
    if (flags.testFlag(SpeakFlag::IsXml))
        options |= espeakSSML;
    // A phrase the queue cannot take is dropped, as a speech failure is.
    const unsigned finishedBefore = finishedPhrases;
    const espeak_ERROR queued =
        espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, options, nullptr, nullptr);
    if (!flags.testFlag(SpeakFlag::Async)) {
        espeak_Synchronize();
        return;
    }
    // espeak reports playing only once its thread has taken the phrase; wait
    // for that (briefly), so the running state never reads Done for a phrase
    // that has not started yet.
    if (queued != EE_OK)
        return;
    QDeadlineTimer deadline(kStartWaitMs);
    while (!espeak_IsPlaying() && finishedPhrases == finishedBefore && !deadline.hasExpired())
        QThread::msleep(1);
}

void EspeakVoice::SetVolume(int volume)
{
    // espeak's 100 is its normal full volume, like the original voice's 100.
    volume_ = std::clamp(volume, 0, 100);
    espeak_SetParameter(espeakVOLUME, volume_, 0);
}

int EspeakVoice::Volume() const
{
    return volume_;
}

VoiceRunningState EspeakVoice::RunningState() const
{
    return espeak_IsPlaying() ? VoiceRunningState::Speaking : VoiceRunningState::Done;
}

} // namespace platform
