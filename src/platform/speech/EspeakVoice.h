#pragma once
// The speech voice over espeak-ng. espeak-ng keeps one engine per process, so
// at most one EspeakVoice exists at a time.

#include "platform/speech/Voice.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// Receives synthesised 16-bit mono samples on espeak's own thread.
using SampleSink = std::function<void(const int16_t* samples, int count)>;

class EspeakVoice final : public Voice {
public:
    // A voice that plays through the sound system. Returns nullptr, with the
    // reason in *error when given, when espeak-ng cannot start (no voice data,
    // or another voice still holds the engine). Without a sound device the
    // voice still runs: its phrases end at once, unheard.
    static std::unique_ptr<EspeakVoice> Create(QString* error = nullptr);
    // A voice that hands its samples to sink instead of the sound system.
    static std::unique_ptr<EspeakVoice> CreateToSink(SampleSink sink, QString* error = nullptr);
    ~EspeakVoice() override;

    EspeakVoice(const EspeakVoice&) = delete;
    EspeakVoice& operator=(const EspeakVoice&) = delete;

    void Speak(const QString& text, SpeakFlags flags) override;
    void SetVolume(int volume) override;
    int Volume() const override;
    VoiceRunningState RunningState() const override;

    int SampleRate() const { return sampleRate_; }

private:
    explicit EspeakVoice(int sampleRate);
    static std::unique_ptr<EspeakVoice> Start(bool toSoundSystem, SampleSink sink, QString* error);

    int sampleRate_;
    int volume_ = 100;
};

} // namespace platform
