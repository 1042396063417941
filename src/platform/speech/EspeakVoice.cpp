#include "platform/speech/EspeakVoice.h"

#include "platform/core/Logging.h"
#include "platform/speech/EspeakLibrary.h"
#include "platform/speech/SoundDevice.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// Milliseconds of sound per synthesised buffer: at most this much more of a
// phrase is synthesised after it has been cut off.
constexpr int kBufferMs = 50;

std::atomic<bool> engineHeld{false};

class SinkOutput final : public speech::SoundOutput {
public:
    explicit SinkOutput(SampleSink sink) : sink_(std::move(sink)) {}
    bool Write(const int16_t* samples, int count) override
    {
        sink_(samples, count);
        return true;
    }
    void Finish(bool) override {}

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
// only to take a phrase or to tell that one has ended.
class EspeakVoice::Speaker {
public:
    explicit Speaker(SampleSink sink) : sink_(std::move(sink)), thread_([this] { Run(); }) {}

    ~Speaker()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            waiting_.clear();
            cutOff_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void Speak(const QString& text, SpeakFlags flags)
    {
        std::unique_lock lock(mutex_);
        if (flags.testFlag(SpeakFlag::PurgeBeforeSpeak)) {
            waiting_.clear();
            cutOff_ = true;
        }
        if (!text.isEmpty()) {
            waiting_.push_back({text.toUtf8(), flags.testFlag(SpeakFlag::IsXml)});
            changed_.notify_all();
        }
        if (!flags.testFlag(SpeakFlag::Async))
            changed_.wait(lock, [this] { return !SpeakingLocked(); });
    }

    bool Speaking() const
    {
        std::lock_guard lock(mutex_);
        return SpeakingLocked();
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
    struct Phrase {
        QByteArray utf8;
        bool xml;
    };

    bool SpeakingLocked() const { return inPhrase_ || !waiting_.empty(); }

    void Run()
    {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_)
                break;
            const Phrase phrase = std::move(waiting_.front());
            waiting_.pop_front();
            inPhrase_ = true;
            cutOff_ = false; // a cut-off asked for before this phrase was taken meant an earlier one
            lock.unlock();
            SpeakNow(phrase);
            lock.lock();
            inPhrase_ = false;
            changed_.notify_all();
        }
        lock.unlock();
        output_.reset();
    }

    void SpeakNow(const Phrase& phrase)
    {
        if (!EngineStarted())
            return;
        library_->SetParameter(espeakVOLUME, volume, 0);
        unsigned options = espeakCHARS_UTF8;
        if (phrase.xml)
            options |= espeakSSML;
        library_->Synthesize(phrase.utf8.constData(), size_t(phrase.utf8.size()) + 1, 0, POS_CHARACTER, 0, options,
                             nullptr, this);
        output_->Finish(cutOff_);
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
            output_ = std::make_unique<speech::SoundDevice>(*library_, sampleRate);
        return true;
    }

    // espeak's callback, on the voice's thread; every event carries the
    // speaker given to Synthesize. Returning 1 ends the phrase.
    static int ReceiveSamples(short* samples, int count, espeak_EVENT* events)
    {
        auto* self = static_cast<Speaker*>(events->user_data);
        if (self->cutOff_)
            return 1;
        if (samples && count > 0 && !self->output_->Write(samples, count))
            return 1;
        return self->cutOff_ ? 1 : 0;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Phrase> waiting_;
    bool inPhrase_ = false;
    bool stopping_ = false;
    QString engineError_;
    // Set by a purge; read by the thread between buffers.
    std::atomic<bool> cutOff_{false};

    // The voice's thread only.
    SampleSink sink_;
    bool engineTried_ = false;
    const speech::EspeakLibrary* library_ = nullptr;
    std::unique_ptr<speech::SoundOutput> output_;

    std::thread thread_; // last: it runs once everything above exists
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

EspeakVoice::EspeakVoice(SampleSink sink) : speaker_(std::make_unique<Speaker>(std::move(sink))) {}

EspeakVoice::~EspeakVoice()
{
    speaker_.reset();
    engineHeld = false;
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
