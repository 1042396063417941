#pragma once
// ALSA, which the voice plays through, loaded when the voice first plays a
// phrase rather than at program start, like espeak-ng. Loading it also routes
// ALSA's own messages into the speech log (SoundLibraryMessages).

#include <alsa/asoundlib.h>

#include <QString>

namespace platform::speech {

// The functions the sound device uses, as ALSA's headers declare them.
struct AlsaLibrary {
    decltype(&snd_lib_error_set_handler) SetErrorHandler;
    decltype(&snd_pcm_open) Open;
    decltype(&snd_pcm_set_params) SetParams;
    decltype(&snd_pcm_get_params) GetParams;
    decltype(&snd_pcm_writei) Writei;
    decltype(&snd_pcm_poll_descriptors_count) PollDescriptorsCount;
    decltype(&snd_pcm_poll_descriptors) PollDescriptors;
    decltype(&snd_pcm_poll_descriptors_revents) PollRevents;
    decltype(&snd_pcm_resume) Resume;
    decltype(&snd_pcm_state) State;
    decltype(&snd_pcm_state_name) StateName;
    decltype(&snd_pcm_start) Start;
    decltype(&snd_pcm_avail_delay) AvailDelay;
    decltype(&snd_pcm_drop) Drop;
    decltype(&snd_pcm_prepare) Prepare;
    decltype(&snd_pcm_close) Close;
    decltype(&snd_strerror) ErrorText;
};

// Loads ALSA at the first call; nullptr, with the reason in *error, when it
// cannot be loaded or lacks a function. Thread-safe.
const AlsaLibrary* LoadAlsaLibrary(QString* error);

} // namespace platform::speech
