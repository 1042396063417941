#include "platform/speech/EspeakLibrary.h"

#include "platform/core/LibraryFunctions.h"
#include "platform/speech/SoundLibraryMessages.h"

#include <optional>

namespace platform::speech {
namespace {

struct Loaded {
    std::optional<EspeakLibrary> library;
    QString error;
};

Loaded Load()
{
    // Both stay loaded: QLibrary never unloads on its own.
    QLibrary espeak(QStringLiteral("espeak-ng"), 1);
    QLibrary pcaudio(QStringLiteral("pcaudio"), 0);
    for (QLibrary* library : {&espeak, &pcaudio}) {
        if (!library->load())
            return {std::nullopt, library->errorString()};
    }
    RouteSoundLibraryMessages();
    EspeakLibrary l{};
    QString missing;
    const auto bind = [&](QLibrary& library, auto*& function, const char* name) {
        if (!BindFunction(library, function, name) && missing.isEmpty())
            missing = library.errorString();
    };
    bind(espeak, l.InitializePath, "espeak_ng_InitializePath");
    bind(espeak, l.Initialize, "espeak_ng_Initialize");
    bind(espeak, l.ClearErrorContext, "espeak_ng_ClearErrorContext");
    bind(espeak, l.GetStatusCodeMessage, "espeak_ng_GetStatusCodeMessage");
    bind(espeak, l.InitializeOutput, "espeak_ng_InitializeOutput");
    bind(espeak, l.SetSynthCallback, "espeak_SetSynthCallback");
    bind(espeak, l.SetVoiceByName, "espeak_ng_SetVoiceByName");
    bind(espeak, l.GetSampleRate, "espeak_ng_GetSampleRate");
    bind(espeak, l.SetParameter, "espeak_ng_SetParameter");
    bind(espeak, l.Synthesize, "espeak_ng_Synthesize");
    bind(pcaudio, l.CreateAudioDevice, "create_audio_device_object");
    bind(pcaudio, l.AudioOpen, "audio_object_open");
    bind(pcaudio, l.AudioWrite, "audio_object_write");
    bind(pcaudio, l.AudioDrain, "audio_object_drain");
    bind(pcaudio, l.AudioFlush, "audio_object_flush");
    bind(pcaudio, l.AudioClose, "audio_object_close");
    bind(pcaudio, l.AudioDestroy, "audio_object_destroy");
    if (!missing.isEmpty())
        return {std::nullopt, missing};
    return {l, {}};
}

} // namespace

const EspeakLibrary* LoadEspeakLibrary(QString* error)
{
    static const Loaded loaded = Load();
    if (!loaded.library && error)
        *error = loaded.error;
    return loaded.library ? &*loaded.library : nullptr;
}

} // namespace platform::speech
