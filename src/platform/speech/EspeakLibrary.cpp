/*
 * Loads espeak-ng's shared library and binds each EspeakLibrary member to the function exported
 * under the named symbol. The function-local static runs the load only at the first call, and C++
 * makes its initialisation happen once even with concurrent callers; every later call reads that
 * same result.
 */
#include "platform/speech/EspeakLibrary.h"

#include "platform/core/LibraryFunctions.h"

namespace platform::speech {

const EspeakLibrary* LoadEspeakLibrary(QString* error)
{
    static const LoadedFunctions<EspeakLibrary> loaded =
        LoadFunctions<EspeakLibrary>(QStringLiteral("espeak-ng"), 1, [](EspeakLibrary& l, const auto& bind) {
            bind(l.InitializePath, "espeak_ng_InitializePath");
            bind(l.Initialize, "espeak_ng_Initialize");
            bind(l.ClearErrorContext, "espeak_ng_ClearErrorContext");
            bind(l.GetStatusCodeMessage, "espeak_ng_GetStatusCodeMessage");
            bind(l.InitializeOutput, "espeak_ng_InitializeOutput");
            bind(l.SetSynthCallback, "espeak_SetSynthCallback");
            bind(l.SetVoiceByName, "espeak_ng_SetVoiceByName");
            bind(l.GetSampleRate, "espeak_ng_GetSampleRate");
            bind(l.SetParameter, "espeak_ng_SetParameter");
            bind(l.Synthesize, "espeak_ng_Synthesize");
        });
    return loaded.Get(error);
}

} // namespace platform::speech
