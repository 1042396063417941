#include "platform/speech/EspeakVoice.h"

#include "platform/core/Logging.h"
#include "platform/speech/CutOff.h"
#include "platform/speech/EspeakLibrary.h"
#include "platform/speech/SoundDevice.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Milliseconds of sound per synthesised buffer: at most this much more of a
// phrase is synthesised, or played, after it has been cut off.
constexpr int kBufferMs = 50;
// How long after its own playing time a phrase counts as said: a device that
// takes the samples has played them by then, and the sound output gives up
// on the phrase then (its deadline).
constexpr std::chrono::milliseconds kHeardMargin(1000);
// How long the voice's thread takes at most to let go of a phrase that has
// been cut off or has reached its deadline, unless a sound library holds it:
// the voice's end waits this long for the thread, and a synchronous call this
// long past the deadline of a phrase before its own.
constexpr std::chrono::milliseconds kLetGoWithin(1000);

std::atomic<bool> engineHeld{false};

class SinkOutput final : public speech::SoundOutput {
public:
    explicit SinkOutput(SampleSink sink) : sink_(std::move(sink)) {}
    bool Write(const int16_t* samples, int count, Deadline) override
    {
        sink_(samples, count);
        return true;
    }
    void Finish(bool, Deadline) override {}

private:
    SampleSink sink_;
};

QString StatusText(const speech::EspeakLibrary& library, espeak_ng_STATUS status)
{
    char text[512] = {};
    library.GetStatusCodeMessage(status, text, sizeof text);
    return QStringLiteral("espeak-ng cannot start: %1").arg(QString::fromLocal8Bit(text));
}

// espeak-ng's one engine, in synchronous mode: a phrase is synthesised on the
// calling thread, buffer by buffer, into `receive`. The first voice that
// speaks starts it and it is kept for the process: espeak-ng can hang when
// it is ended and started again. Voices never overlap, so one thread at a
// time uses it. A start that failed is tried again by the next voice.
const speech::EspeakLibrary* StartedEngine(t_espeak_callback* receive, QString* error)
{
    static std::mutex mutex;
    static const speech::EspeakLibrary* started = nullptr;
    std::lock_guard lock(mutex);
    if (started)
        return started;
    const speech::EspeakLibrary* library = speech::LoadEspeakLibrary(error);
    if (!library)
        return nullptr;
    // The data path comes from ESPEAK_DATA_PATH or espeak's built-in default.
    library->InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = library->Initialize(&context);
    library->ClearErrorContext(&context);
    if (status == ENS_OK)
        status = library->InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, kBufferMs, nullptr);
    if (status == ENS_OK) {
        library->SetSynthCallback(receive);
        status = library->SetVoiceByName("en");
    }
    if (status != ENS_OK) {
        *error = StatusText(*library, status);
        return nullptr;
    }
    started = library;
    return started;
}

} // namespace

// Phrases wait in a queue that the calls and the voice's thread share; only
// the thread touches the engine and the sound output, and it holds the lock
// only to take a phrase or to tell how far it has got. A phrase is
// synthesised whole before it plays, so its playing time is known, and with
// it the phrase's deadline: the sound output lets go of the thread by then,
// and whoever waits for the phrase waits that long at most, whatever the
// sound device does.
class EspeakVoice::Speaker {
public:
    explicit Speaker(SampleSink sink) : sink_(std::move(sink)) {}

    // The voice's thread.
    void Run()
    {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_)
                break;
            const Phrase phrase = std::move(waiting_.front());
            waiting_.pop_front();
            taken_ = phrase.number;
            cutOff_.Clear(); // a cut-off asked for before this phrase was taken meant an earlier one
            lock.unlock();
            const std::vector<int16_t> samples = Synthesise(phrase);
            lock.lock();
            if (!samples.empty() && !cutOff_.IsSet()) {
                heardBy_ = Clock::now() + PlayingTime(samples.size()) + kHeardMargin;
                const speech::SoundOutput::Deadline deadline = *heardBy_;
                changed_.notify_all();
                lock.unlock();
                Play(samples, deadline);
                lock.lock();
            }
            heardBy_.reset();
            taken_ = 0;
            changed_.notify_all();
        }
        lock.unlock();
        output_.reset();
        lock.lock();
        ended_ = true;
        changed_.notify_all();
    }

    // Cuts off what is being spoken and asks the thread to end.
    void Stop()
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.clear();
        cutOff_.Set();
        changed_.notify_all();
    }

    bool WaitUntilEnded(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return ended_; });
    }

    void Speak(const QString& text, SpeakFlags flags)
    {
        std::unique_lock lock(mutex_);
        if (flags.testFlag(SpeakFlag::PurgeBeforeSpeak)) {
            waiting_.clear();
            cutOff_.Set();
        }
        if (!text.isEmpty()) {
            waiting_.push_back({text.toUtf8(), flags.testFlag(SpeakFlag::IsXml), ++handedOver_});
            changed_.notify_all();
        }
        if (flags.testFlag(SpeakFlag::Async))
            return;
        // Its own phrase, or without one what was handed over before.
        const uint64_t own = handedOver_;
        while (SpeakingLocked(own)) {
            if (const auto until = WaitLimitLocked(own))
                changed_.wait_until(lock, *until);
            else
                changed_.wait(lock);
        }
    }

    bool Speaking() const
    {
        std::lock_guard lock(mutex_);
        return SpeakingLocked(handedOver_);
    }

    QString EngineError() const
    {
        std::lock_guard lock(mutex_);
        return engineError_;
    }

    // Applied at the start of each phrase.
    std::atomic<int> volume{100};
    std::atomic<int> sampleRate{0};

private:
    using Clock = std::chrono::steady_clock;

    struct Phrase {
        QByteArray utf8;
        bool xml;
        uint64_t number; // counted from 1 in the order handed over
    };

    // Whether the phrases up to `last` are still to be spoken: waiting, or
    // taken by the thread and not yet said.
    bool SpeakingLocked(uint64_t last) const
    {
        const bool pending = (taken_ != 0 && taken_ <= last) || (!waiting_.empty() && waiting_.front().number <= last);
        const auto until = WaitLimitLocked(last);
        return pending && !(until && Clock::now() >= *until);
    }

    // How long the phrases up to `last` count as being spoken, while the
    // thread plays one of them: up to the deadline of the last, and a phrase
    // before it for as long as the thread takes to let go at its deadline.
    // Beyond that a sound library holds the thread. None while the thread is
    // between phrases or synthesises one, which it does in its own time.
    std::optional<Clock::time_point> WaitLimitLocked(uint64_t last) const
    {
        if (!heardBy_)
            return std::nullopt;
        return taken_ >= last ? *heardBy_ : *heardBy_ + kLetGoWithin;
    }

    Clock::duration PlayingTime(size_t samples) const
    {
        return std::chrono::milliseconds(int64_t(samples) * 1000 / sampleRate);
    }

    std::vector<int16_t> Synthesise(const Phrase& phrase)
    {
        if (!EngineStarted())
            return {};
        library_->SetParameter(espeakVOLUME, volume, 0);
        unsigned options = espeakCHARS_UTF8;
        if (phrase.xml)
            options |= espeakSSML;
        library_->Synthesize(phrase.utf8.constData(), size_t(phrase.utf8.size()) + 1, 0, POS_CHARACTER, 0, options,
                             nullptr, this);
        return std::exchange(synthesised_, {});
    }

    // In pieces of one buffer, so that a cut-off ends the phrase within one.
    void Play(const std::vector<int16_t>& samples, speech::SoundOutput::Deadline deadline)
    {
        const size_t piece = size_t(sampleRate) * kBufferMs / 1000;
        for (size_t at = 0; at < samples.size() && !cutOff_.IsSet(); at += piece) {
            if (!output_->Write(samples.data() + at, int(std::min(piece, samples.size() - at)), deadline))
                return;
        }
        output_->Finish(cutOff_.IsSet(), deadline);
    }

    // The engine for this voice's first phrase; a failure is reported once
    // and leaves the voice silent.
    bool EngineStarted()
    {
        if (engineTried_)
            return library_ != nullptr;
        engineTried_ = true;
        QString error;
        library_ = StartedEngine(ReceiveSamples, &error);
        if (!library_) {
            qCWarning(lcSpeech, "Speech is unavailable: %s", qUtf8Printable(error));
            std::lock_guard lock(mutex_);
            engineError_ = error;
            return false;
        }
        sampleRate = library_->GetSampleRate();
        if (sink_)
            output_ = std::make_unique<SinkOutput>(std::move(sink_));
        else
            output_ = std::make_unique<speech::SoundDevice>(sampleRate, cutOff_);
        return true;
    }

    // espeak's callback, on the voice's thread; every event carries the
    // speaker given to Synthesize. Returning 1 ends the phrase.
    static int ReceiveSamples(short* samples, int count, espeak_EVENT* events)
    {
        auto* self = static_cast<Speaker*>(events->user_data);
        if (samples && count > 0)
            self->synthesised_.insert(self->synthesised_.end(), samples, samples + count);
        return self->cutOff_.IsSet() ? 1 : 0;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Phrase> waiting_;
    uint64_t handedOver_ = 0;
    // The phrase the thread has taken, 0 between phrases.
    uint64_t taken_ = 0;
    // When the phrase being played has been heard, on a device that takes
    // it: the phrase's deadline.
    std::optional<Clock::time_point> heardBy_;
    bool stopping_ = false;
    bool ended_ = false;
    QString engineError_;
    // Set by a purge; read by the thread between buffers, and ends its waits
    // for the sound device.
    speech::CutOff cutOff_;

    // The voice's thread only.
    SampleSink sink_;
    bool engineTried_ = false;
    const speech::EspeakLibrary* library_ = nullptr;
    std::vector<int16_t> synthesised_;
    std::unique_ptr<speech::SoundOutput> output_;
};

std::unique_ptr<EspeakVoice> EspeakVoice::Create(QString* error)
{
    return Start({}, error);
}

std::unique_ptr<EspeakVoice> EspeakVoice::CreateToSink(SampleSink sink, QString* error)
{
    return Start(std::move(sink), error);
}

std::unique_ptr<EspeakVoice> EspeakVoice::Start(SampleSink sink, QString* error)
{
    if (engineHeld.exchange(true)) {
        if (error)
            *error = QStringLiteral("espeak-ng is already in use by another voice");
        return nullptr;
    }
    return std::unique_ptr<EspeakVoice>(new EspeakVoice(std::move(sink)));
}

EspeakVoice::EspeakVoice(SampleSink sink) : speaker_(std::make_shared<Speaker>(std::move(sink)))
{
    // The thread shares the speaker, so that it may outlive the voice.
    thread_ = std::thread([speaker = speaker_] {
        speaker->Run();
        engineHeld = false;
    });
}

EspeakVoice::~EspeakVoice()
{
    speaker_->Stop();
    // A thread that a sound library holds is left to end on its own, or with
    // the process; the engine stays taken until it does.
    if (speaker_->WaitUntilEnded(kLetGoWithin))
        thread_.join();
    else
        thread_.detach();
}

void EspeakVoice::Speak(const QString& text, SpeakFlags flags)
{
    speaker_->Speak(text, flags);
}

void EspeakVoice::SetVolume(int volume)
{
    // espeak's 100 is its normal full volume, like the original voice's 100.
    speaker_->volume = std::clamp(volume, 0, 100);
}

int EspeakVoice::Volume() const
{
    return speaker_->volume;
}

VoiceRunningState EspeakVoice::RunningState() const
{
    return speaker_->Speaking() ? VoiceRunningState::Speaking : VoiceRunningState::Done;
}

int EspeakVoice::SampleRate() const
{
    return speaker_->sampleRate;
}

QString EspeakVoice::EngineError() const
{
    return speaker_->EngineError();
}

} // namespace platform
