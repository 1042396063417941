#pragma once
// espeak-ng and pcaudio, the sound library it plays through, loaded when the
// voice first speaks instead of at program start: with the sound system's
// libraries they bring, they are some twenty shared libraries.

#include <espeak-ng/espeak_ng.h>
#include <pcaudiolib/audio.h>

#include <QString>

namespace platform::speech {

// The functions the voice uses, as the libraries' headers declare them.
struct EspeakLibrary {
    decltype(&espeak_ng_InitializePath) InitializePath;
    decltype(&espeak_ng_Initialize) Initialize;
    decltype(&espeak_ng_ClearErrorContext) ClearErrorContext;
    decltype(&espeak_ng_GetStatusCodeMessage) GetStatusCodeMessage;
    decltype(&espeak_ng_InitializeOutput) InitializeOutput;
    decltype(&espeak_SetSynthCallback) SetSynthCallback;
    decltype(&espeak_ng_SetVoiceByName) SetVoiceByName;
    decltype(&espeak_ng_GetSampleRate) GetSampleRate;
    decltype(&espeak_ng_SetParameter) SetParameter;
    decltype(&espeak_ng_Synthesize) Synthesize;

    decltype(&create_audio_device_object) CreateAudioDevice;
    decltype(&audio_object_open) AudioOpen;
    decltype(&audio_object_write) AudioWrite;
    decltype(&audio_object_drain) AudioDrain;
    decltype(&audio_object_flush) AudioFlush;
    decltype(&audio_object_close) AudioClose;
    decltype(&audio_object_destroy) AudioDestroy;
};

// Loads both libraries at the first call; nullptr, with the reason in
// *error, when either cannot be loaded or lacks a function. Thread-safe.
const EspeakLibrary* LoadEspeakLibrary(QString* error);

} // namespace platform::speech
