#pragma once
// The sound system's default output, through ALSA. The device is opened when
// a phrase first needs it and stays open. Nothing here waits on the device
// without a bound: a device that takes no samples for a second beyond its
// buffer (a sound server without an output, a sink gone mid-phrase) ends the
// phrase unheard and is closed, as is one that fails; while none can be
// opened, a phrase ends at its first samples. The next phrase tries again.

#include "platform/speech/AlsaLibrary.h"
#include "platform/speech/SoundOutput.h"

#include <atomic>
#include <chrono>

namespace platform::speech {

class SoundDevice final : public SoundOutput {
public:
    // `cutOff` is watched while the device is waited for, so that a phrase
    // cut off does not wait for it.
    SoundDevice(int sampleRate, const std::atomic<bool>& cutOff);
    ~SoundDevice() override;

    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    bool Write(const int16_t* samples, int count) override;
    void Finish(bool cutOff) override;

private:
    using Clock = std::chrono::steady_clock;

    bool Open();
    // Waits until the device has taken all that was written and played what
    // it holds.
    void PlayOut();
    std::chrono::milliseconds Duration(snd_pcm_sframes_t frames) const;
    // How long the device may take no samples before it counts as stalled.
    std::chrono::milliseconds StallLimit() const;
    // Closes the device; false, for the phrase that ends unheard.
    bool GiveUp(bool stalled);

    const AlsaLibrary* alsa_ = nullptr;
    int sampleRate_;
    const std::atomic<bool>& cutOff_;
    snd_pcm_t* pcm_ = nullptr;
    snd_pcm_sframes_t buffer_ = 0;
    bool toldUnavailable_ = false;
    bool toldStalled_ = false;
};

} // namespace platform::speech
