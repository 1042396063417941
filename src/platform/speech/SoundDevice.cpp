#include "platform/speech/SoundDevice.h"

#include "platform/core/Logging.h"
#include "platform/speech/SoundLibraryMessages.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

namespace platform::speech {

using std::chrono::milliseconds;

namespace {

// The device's buffer; ALSA may round it.
constexpr unsigned kLatencyUs = 100000;
// How long a device may take no samples beyond its buffer's playing time
// before it counts as stalled.
constexpr milliseconds kStallBeyondBuffer(1000);
// The shortest wait while the device plays out what it holds, so that a
// device with a few samples left is not asked a thousand times a second.
constexpr milliseconds kPlayOutSlice(20);
// How often a suspended device is asked to resume.
constexpr milliseconds kResumeRetry(100);

} // namespace

SoundDevice::SoundDevice(int sampleRate, const CutOff& cutOff, const AlsaLibrary* alsa)
    : alsa_(alsa)
    , sampleRate_(sampleRate)
    , cutOff_(cutOff)
{
}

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
    if (!alsa_)
        return GiveUp(Trouble::Unavailable, cause);
    TakeSoundLibraryMessage(); // what an earlier phrase's sound left
    // Non-blocking throughout: the waits below bound every wait for the device.
    int error = alsa_->Open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (error == 0)
        error = alsa_->SetParams(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, unsigned(sampleRate_),
                                 1, kLatencyUs);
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
    return GiveUp(Trouble::Unavailable, Reason(error));
}

bool SoundDevice::Write(const int16_t* samples, int count, Deadline deadline)
{
    if (!pcm_ && !Open())
        return false;
    Clock::time_point progressed = Clock::now();
    bool failedSinceProgress = false;
    while (count > 0 && !cutOff_.IsSet()) {
        snd_pcm_sframes_t written = alsa_->Writei(pcm_, samples, snd_pcm_uframes_t(count));
        if (written > 0) {
            samples += written;
            count -= int(written);
            progressed = Clock::now();
            failedSinceProgress = false;
            continue;
        }
        if (written == 0 || written == -EAGAIN) {
            const Clock::time_point until = std::min(progressed + StallLimit(), deadline);
            if (Clock::now() >= until)
                return GiveUp(Trouble::Stalled, StallReason());
            const int waited = WaitForRoom(until);
            if (waited >= 0)
                continue;
            written = waited; // a wait that fails says why, as a write would
        }
        if (written == -EINTR)
            continue;
        // An underrun recovers; a device that fails again before it takes a
        // sample has gone (unplugged, its server stopped).
        const int error = failedSinceProgress ? int(written) : Recover(int(written), deadline);
        if (error < 0)
            return GiveUp(error);
        failedSinceProgress = true;
    }
    return true;
}

void SoundDevice::Finish(bool cutOff, Deadline deadline)
{
    if (!pcm_)
        return;
    if (!cutOff && PlayOut(deadline))
        told_ = 0; // the device works: its next trouble is news
    // Stopped between phrases, and ready for the next; a cut-off drops what
    // was still to be heard.
    if (pcm_) {
        alsa_->Drop(pcm_);
        alsa_->Prepare(pcm_);
    }
}

int SoundDevice::WaitForRoom(Clock::time_point until)
{
    const int count = alsa_->PollDescriptorsCount(pcm_);
    if (count < 0)
        return count;
    std::vector<pollfd> descriptors(size_t(count) + 1);
    const int filled = count > 0 ? alsa_->PollDescriptors(pcm_, descriptors.data(), unsigned(count)) : 0;
    if (filled < 0)
        return filled;
    descriptors[size_t(filled)] = {cutOff_.Descriptor(), POLLIN, 0};
    while (!cutOff_.IsSet()) {
        const auto left = std::chrono::ceil<milliseconds>(until - Clock::now());
        if (left.count() <= 0)
            return 0;
        const int ready = ::poll(descriptors.data(), nfds_t(filled) + 1, int(left.count()));
        if (ready < 0 && errno != EINTR)
            return -errno;
        if (ready <= 0)
            continue;
        unsigned short revents = 0;
        if (const int error = alsa_->PollRevents(pcm_, descriptors.data(), unsigned(filled), &revents); error < 0)
            return error;
        if (revents & (POLLERR | POLLNVAL))
            return StateError();
        if (revents & POLLOUT)
            return 1;
    }
    return 0;
}

int SoundDevice::Recover(int error, Deadline deadline)
{
    if (error == -EPIPE)
        return alsa_->Prepare(pcm_);
    if (error != -ESTRPIPE)
        return error;
    // snd_pcm_recover would wait for the resume without a bound, and deaf to
    // the cut-off.
    int resumed = 0;
    while ((resumed = alsa_->Resume(pcm_)) == -EAGAIN) {
        if (cutOff_.WaitUntil(std::min(Clock::now() + kResumeRetry, deadline)))
            return 0;
        if (Clock::now() >= deadline)
            return error;
    }
    // A device that cannot resume, as most cannot, starts afresh.
    return resumed < 0 ? alsa_->Prepare(pcm_) : 0;
}

bool SoundDevice::PlayOut(Deadline deadline)
{
    // A phrase shorter than the buffer has not started by itself.
    if (alsa_->State(pcm_) == SND_PCM_STATE_PREPARED) {
        if (const int error = alsa_->Start(pcm_); error < 0)
            return GiveUp(error);
    }
    // When the last sample is heard, as the device last told: ALSA's buffer
    // plays first, then what the device holds beyond it (a sound server's
    // own buffers), which a drop right after the buffer would cut off.
    Clock::time_point heard = Clock::now();
    Clock::time_point progressed = heard;
    snd_pcm_sframes_t fewest = std::numeric_limits<snd_pcm_sframes_t>::max();
    while (!cutOff_.IsSet()) {
        snd_pcm_sframes_t room = 0;
        snd_pcm_sframes_t delay = 0;
        const int error = alsa_->AvailDelay(pcm_, &room, &delay);
        const Clock::time_point now = Clock::now();
        if (error == 0)
            heard = now + Duration(delay);
        // The buffer has played; an underrun marks that too.
        if (error == -EPIPE || (error == 0 && room >= buffer_))
            return !cutOff_.WaitUntil(std::min(heard, deadline));
        if (error < 0) {
            if (const int remaining = Recover(error, deadline); remaining < 0)
                return GiveUp(remaining);
            continue;
        }
        const snd_pcm_sframes_t left = buffer_ - room;
        if (left < fewest) {
            fewest = left;
            progressed = now;
        }
        const Clock::time_point until = std::min(progressed + StallLimit(), deadline);
        if (now >= until)
            return GiveUp(Trouble::Stalled, StallReason());
        cutOff_.WaitUntil(std::min(now + std::max(Duration(left), kPlayOutSlice), until));
    }
    return false;
}

int SoundDevice::StateError() const
{
    switch (alsa_->State(pcm_)) {
    case SND_PCM_STATE_XRUN:
        return -EPIPE;
    case SND_PCM_STATE_SUSPENDED:
        return -ESTRPIPE;
    case SND_PCM_STATE_DISCONNECTED:
        return -ENODEV;
    default:
        return -EIO;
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

QString SoundDevice::Reason(int error) const
{
    const QString said = TakeSoundLibraryMessage();
    return said.isEmpty() ? QStringLiteral("ALSA: ") + QString::fromLocal8Bit(alsa_->ErrorText(error)) : said;
}

QString SoundDevice::StallReason() const
{
    const QString said = TakeSoundLibraryMessage();
    if (!said.isEmpty())
        return said;
    QString reason = QStringLiteral("ALSA: stream ") + QString::fromLatin1(alsa_->StateName(alsa_->State(pcm_)));
    snd_pcm_sframes_t room = 0;
    snd_pcm_sframes_t delay = 0;
    if (alsa_->AvailDelay(pcm_, &room, &delay) == 0)
        reason += QStringLiteral(", %1 samples unplayed").arg(delay);
    return reason;
}

bool SoundDevice::GiveUp(int error)
{
    const Trouble trouble = error == -ESTRPIPE ? Trouble::Suspended
                            : error == -ENODEV ? Trouble::Gone
                                               : Trouble::Failing;
    return GiveUp(trouble, Reason(error));
}

bool SoundDevice::GiveUp(Trouble trouble, const QString& reason)
{
    if (pcm_)
        alsa_->Close(pcm_);
    pcm_ = nullptr;
    const auto bit = unsigned(trouble);
    if (told_ & bit)
        return false;
    told_ |= bit;
    QString text;
    switch (trouble) {
    case Trouble::Unavailable:
        text = QStringLiteral("No sound device could be opened (%1); the phrases go unheard");
        break;
    case Trouble::Stalled:
        text = QStringLiteral("The sound device stalls (%1); the phrases it stalls on go unheard");
        break;
    case Trouble::Failing:
        text = QStringLiteral("The sound device fails (%1); the phrases it fails on go unheard");
        break;
    case Trouble::Gone:
        text = QStringLiteral("The sound device is gone (%1); the phrases go unheard until it is back");
        break;
    case Trouble::Suspended:
        text = QStringLiteral("The sound device is suspended (%1); the phrases go unheard until it resumes");
        break;
    }
    qCWarning(lcSpeech, "%s", qUtf8Printable(text.arg(reason)));
    return false;
}

} // namespace platform::speech
