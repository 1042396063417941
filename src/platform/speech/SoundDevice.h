#pragma once
// The sound system's default output, through pcaudio. The device is opened
// when a phrase first needs it and stays open; while none can be opened, a
// phrase ends at its first samples, unheard, and the next one tries again.

#include "platform/speech/EspeakLibrary.h"
#include "platform/speech/SoundOutput.h"

namespace platform::speech {

class SoundDevice final : public SoundOutput {
public:
    SoundDevice(const EspeakLibrary& library, int sampleRate);
    ~SoundDevice() override;

    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    bool Write(const int16_t* samples, int count) override;
    void Finish(bool cutOff) override;

private:
    const EspeakLibrary& library_;
    int sampleRate_;
    audio_object* device_ = nullptr;
    bool open_ = false;
    bool toldUnavailable_ = false;
};

} // namespace platform::speech
