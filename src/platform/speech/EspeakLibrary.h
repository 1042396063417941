#pragma once
// espeak-ng, loaded when the voice first speaks instead of at program start:
// with the sound system's libraries it brings, it is some twenty shared
// libraries.

#include <espeak-ng/espeak_ng.h>

#include <QString>

namespace platform::speech {

// The functions the voice uses, as espeak-ng's headers declare them.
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
};

// Loads espeak-ng at the first call; nullptr, with the reason in *error, when
// it cannot be loaded or lacks a function. Thread-safe.
const EspeakLibrary* LoadEspeakLibrary(QString* error);

} // namespace platform::speech
