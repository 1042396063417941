#pragma once
// The sound system's default output, through ALSA. The device is opened when
// a phrase first needs it and stays open between phrases. Nothing here waits
// on the device past the phrase's deadline, whatever the device does: a
// device that takes no samples for a second beyond its buffer (a sound server
// without an output), or has not played the phrase by its deadline (one that
// takes samples a few at a time), counts as stalled; one that fails again
// before taking a sample after an underrun, that is gone, or that stays
// suspended until the deadline, is given up too. A device given up ends its
// phrase unheard, is closed and tried again by the next phrase; while none
// can be opened, a phrase ends at its first samples. Each cause is told once
// in a warning with ALSA's reason, and told again only after a phrase has
// been heard whole since.
//
// A wait for room is a poll() on the device's descriptors and the cut-off;
// while the device plays out what it holds, or between a suspended device's
// tries to resume, the wait is on the cut-off alone, for as long as the
// device says it still needs or 100 ms.

#include "platform/speech/AlsaLibrary.h"
#include "platform/speech/CutOff.h"
#include "platform/speech/SoundOutput.h"

#include <QString>

#include <chrono>

namespace platform::speech {

class SoundDevice final : public SoundOutput {
public:
    // `cutOff` ends every wait for the device at once. `alsa` stands in for
    // the sound library (tests); without it, ALSA is loaded at the first
    // phrase.
    SoundDevice(int sampleRate, const CutOff& cutOff, const AlsaLibrary* alsa = nullptr);
    ~SoundDevice() override;

    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    bool Write(const int16_t* samples, int count, Deadline deadline) override;
    void Finish(bool cutOff, Deadline deadline) override;

private:
    using Clock = std::chrono::steady_clock;

    // Why the device was given up, each told once (a bit in told_).
    enum class Trouble : unsigned { Unavailable = 1, Stalled = 2, Failing = 4, Gone = 8, Suspended = 16 };

    bool Open();
    // Waits until the device has room, `until` comes or the phrase is cut
    // off: 1 with room, 0 otherwise, or the device's error.
    int WaitForRoom(Clock::time_point until);
    // Takes the device through an underrun, or out of a suspend by the
    // deadline; the error that remains, or 0.
    int Recover(int error, Deadline deadline);
    // Waits until the device has played all it was given; false when it was
    // given up or the phrase was cut off.
    bool PlayOut(Deadline deadline);
    // The error a device that reports trouble at a poll is in.
    int StateError() const;
    std::chrono::milliseconds Duration(snd_pcm_sframes_t frames) const;
    // How long the device may take no samples before it counts as stalled.
    std::chrono::milliseconds StallLimit() const;
    // ALSA's own words for `error`: the first message the library printed
    // since the last reason, or the error's text.
    QString Reason(int error) const;
    QString StallReason() const;
    // Closes the device and tells why, once per cause; false, for the phrase
    // that ends unheard.
    bool GiveUp(Trouble trouble, const QString& reason);
    bool GiveUp(int error);

    const AlsaLibrary* alsa_;
    int sampleRate_;
    const CutOff& cutOff_;
    snd_pcm_t* pcm_ = nullptr;
    snd_pcm_sframes_t buffer_ = 0;
    unsigned told_ = 0;
};

} // namespace platform::speech
