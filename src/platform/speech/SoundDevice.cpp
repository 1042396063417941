#include "platform/speech/SoundDevice.h"

#include "platform/core/Logging.h"
#include "platform/speech/SoundLibraryMessages.h"

namespace platform::speech {

SoundDevice::SoundDevice(const EspeakLibrary& library, int sampleRate) : library_(library), sampleRate_(sampleRate) {}

SoundDevice::~SoundDevice()
{
    if (open_)
        library_.AudioClose(device_);
    if (device_)
        library_.AudioDestroy(device_);
}

bool SoundDevice::Write(const int16_t* samples, int count)
{
    if (!open_) {
        TakeSoundLibraryMessage(); // what an earlier phrase's sound left
        if (!device_)
            device_ = library_.CreateAudioDevice(nullptr, "Lumivane", "Speech");
        open_ = device_ && library_.AudioOpen(device_, AUDIO_OBJECT_FORMAT_S16LE, uint32_t(sampleRate_), 1) == 0;
        if (!open_) {
            // Told once: without a sound device every phrase would say it.
            const QString cause = TakeSoundLibraryMessage();
            if (!toldUnavailable_)
                qCWarning(lcSpeech, "No sound device could be opened%s; the phrases go unheard",
                          cause.isEmpty() ? "" : qUtf8Printable(QStringLiteral(" (") + cause + u')'));
            toldUnavailable_ = true;
            return false;
        }
    }
    if (library_.AudioWrite(device_, samples, size_t(count) * sizeof(int16_t)) == 0)
        return true;
    // The device has gone (unplugged, server stopped): the next phrase opens
    // it afresh.
    library_.AudioClose(device_);
    open_ = false;
    return false;
}

void SoundDevice::Finish(bool cutOff)
{
    if (!open_)
        return;
    if (cutOff)
        library_.AudioFlush(device_);
    else
        library_.AudioDrain(device_);
}

} // namespace platform::speech
