#include "platform/speech/SoundDevice.h"

#include "platform/core/Logging.h"
#include "platform/speech/SoundLibraryMessages.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <thread>

namespace platform::speech {

using std::chrono::milliseconds;

namespace {

// The device's buffer; ALSA may round it.
constexpr unsigned kLatencyUs = 100000;
// How long a device may take no samples beyond its buffer's playing time
// before it counts as stalled.
constexpr milliseconds kStallBeyondBuffer(1000);
// How often a wait for the device looks at the cut-off.
constexpr milliseconds kWaitSlice(20);

} // namespace

SoundDevice::SoundDevice(int sampleRate, const std::atomic<bool>& cutOff) : sampleRate_(sampleRate), cutOff_(cutOff) {}

SoundDevice::~SoundDevice()
{
    if (pcm_)
        alsa_->Close(pcm_);
}

bool SoundDevice::Open()
{
    QString cause;
    if (!alsa_)
        alsa_ = LoadAlsaLibrary(&cause);
    if (alsa_) {
        TakeSoundLibraryMessage(); // what an earlier phrase's sound left
        // Non-blocking throughout: the waits below bound every wait for the device.
        int error = alsa_->Open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
        if (error == 0)
            error = alsa_->SetParams(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                     unsigned(sampleRate_), 1, kLatencyUs);
        snd_pcm_uframes_t buffer = 0;
        snd_pcm_uframes_t period = 0;
        if (error == 0)
            error = alsa_->GetParams(pcm_, &buffer, &period);
        if (error == 0) {
            buffer_ = snd_pcm_sframes_t(buffer);
            return true;
        }
        if (pcm_)
            alsa_->Close(pcm_);
        pcm_ = nullptr;
        cause = TakeSoundLibraryMessage();
        if (cause.isEmpty())
            cause = QStringLiteral("ALSA: ") + QString::fromLocal8Bit(alsa_->ErrorText(error));
    }
    // Told once: without a sound device every phrase would say it.
    if (!toldUnavailable_)
        qCWarning(lcSpeech, "No sound device could be opened (%s); the phrases go unheard", qUtf8Printable(cause));
    toldUnavailable_ = true;
    return false;
}

bool SoundDevice::Write(const int16_t* samples, int count)
{
    if (!pcm_ && !Open())
        return false;
    Clock::time_point progressed = Clock::now();
    bool failedSinceProgress = false;
    while (count > 0 && !cutOff_) {
        snd_pcm_sframes_t written = alsa_->Writei(pcm_, samples, snd_pcm_uframes_t(count));
        if (written == 0 || written == -EAGAIN) {
            if (Clock::now() - progressed > StallLimit())
                return GiveUp(true);
            const int waited = alsa_->Wait(pcm_, int(kWaitSlice.count()));
            if (waited >= 0)
                continue;
            written = waited; // a wait that fails says why, as a write would
        }
        if (written > 0) {
            samples += written;
            count -= int(written);
            progressed = Clock::now();
            failedSinceProgress = false;
        } else if (failedSinceProgress || alsa_->Recover(pcm_, int(written), 1) < 0) {
            // An underrun recovers; a device that fails again at once has
            // gone (unplugged, its server stopped).
            return GiveUp(false);
        } else {
            failedSinceProgress = true;
        }
    }
    return true;
}

void SoundDevice::Finish(bool cutOff)
{
    if (!pcm_)
        return;
    if (!cutOff)
        PlayOut();
    // Stopped between phrases, and ready for the next; a cut-off drops what
    // was still to be heard.
    if (pcm_) {
        alsa_->Drop(pcm_);
        alsa_->Prepare(pcm_);
    }
}

void SoundDevice::PlayOut()
{
    // A phrase shorter than the buffer has not started by itself.
    if (alsa_->State(pcm_) == SND_PCM_STATE_PREPARED)
        alsa_->Start(pcm_);
    Clock::time_point progressed = Clock::now();
    snd_pcm_sframes_t fewest = std::numeric_limits<snd_pcm_sframes_t>::max();
    snd_pcm_sframes_t room = 0;
    snd_pcm_sframes_t delay = 0;
    // An error here is the underrun that follows the last sample taken.
    while (!cutOff_ && alsa_->AvailDelay(pcm_, &room, &delay) == 0) {
        const snd_pcm_sframes_t left = buffer_ - room;
        if (left <= 0) {
            std::this_thread::sleep_for(std::min(Duration(delay), Duration(buffer_)));
            return;
        }
        if (left < fewest) {
            fewest = left;
            progressed = Clock::now();
        } else if (Clock::now() - progressed > StallLimit()) {
            GiveUp(true);
            return;
        }
        std::this_thread::sleep_for(std::clamp(Duration(left), milliseconds(1), kWaitSlice));
    }
}

milliseconds SoundDevice::Duration(snd_pcm_sframes_t frames) const
{
    return milliseconds(std::max<snd_pcm_sframes_t>(frames, 0) * 1000 / sampleRate_);
}

milliseconds SoundDevice::StallLimit() const
{
    return Duration(buffer_) + kStallBeyondBuffer;
}

bool SoundDevice::GiveUp(bool stalled)
{
    alsa_->Close(pcm_);
    pcm_ = nullptr;
    if (stalled && !toldStalled_)
        qCWarning(lcSpeech, "The sound device takes no samples; the phrases it stalls on go unheard");
    toldStalled_ = toldStalled_ || stalled;
    return false;
}

} // namespace platform::speech
