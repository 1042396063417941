#pragma once
// The speech voice over espeak-ng. The voice speaks on a thread of its own,
// which owns the engine and the sound output: a call hands its phrase over
// and returns without waiting on either, except a synchronous one, which
// waits until its own phrase has been spoken or its deadline (the phrase's
// playing time and a second) has passed. The engine starts, and its
// libraries load, when the first phrase is to be spoken. espeak-ng keeps one
// engine per process, so one voice at a time holds it, until its thread has
// ended.

#include "platform/speech/Voice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace platform {

// Receives synthesised 16-bit mono samples on the voice's thread; the phrase
// waits while it runs.
using SampleSink = std::function<void(const int16_t* samples, int count)>;

class EspeakVoice final : public Voice {
public:
    // A voice that plays through the sound system's default output. Returns
    // nullptr, with the reason in *error when given, while another voice
    // holds the engine. Without a sound device the voice still runs: its
    // phrases end at once, unheard.
    static std::unique_ptr<EspeakVoice> Create(QString* error = nullptr);
    // A voice that hands its samples to sink instead of the sound system.
    static std::unique_ptr<EspeakVoice> CreateToSink(SampleSink sink, QString* error = nullptr);
    // Cuts off what is being spoken and waits, a second at most, until the
    // voice's thread ends.
    ~EspeakVoice() override;

    EspeakVoice(const EspeakVoice&) = delete;
    EspeakVoice& operator=(const EspeakVoice&) = delete;

    void Speak(const QString& text, SpeakFlags flags) override;
    void SetVolume(int volume) override;
    int Volume() const override;
    // Speaking from the moment a phrase is handed over until it has been
    // spoken or cut off, or until its deadline has passed while the sound
    // device holds it (and a second more for the phrases after it, which the
    // thread takes up once the sound output lets go at that deadline).
    VoiceRunningState RunningState() const override;

    // The engine's sample rate; 0 until it has started. Tests measure what
    // reached a sink in seconds with it.
    int SampleRate() const;
    // Why the engine could not start (no voice data, a library missing);
    // empty otherwise. A voice whose engine cannot start stays silent.
    QString EngineError() const;

private:
    class Speaker;
    explicit EspeakVoice(SampleSink sink);
    static std::unique_ptr<EspeakVoice> Start(SampleSink sink, QString* error);

    std::shared_ptr<Speaker> speaker_;
    std::thread thread_;
};

} // namespace platform
