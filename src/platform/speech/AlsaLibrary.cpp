/*
 * Loads libasound, asking Qt for its version-2 file, and binds the PCM calls the speech code uses,
 * so the program can run where ALSA is absent; LoadAlsaLibrary hands out the same table on each
 * call, with the load error when there is none.
 */
#include "platform/speech/AlsaLibrary.h"

#include "platform/core/LibraryFunctions.h"
#include "platform/speech/SoundLibraryMessages.h"

namespace platform::speech {
namespace {

LoadedFunctions<AlsaLibrary> Load()
{
    LoadedFunctions<AlsaLibrary> loaded =
        LoadFunctions<AlsaLibrary>(QStringLiteral("asound"), 2, [](AlsaLibrary& l, const auto& bind) {
            bind(l.SetErrorHandler, "snd_lib_error_set_handler");
            bind(l.Open, "snd_pcm_open");
            bind(l.SetParams, "snd_pcm_set_params");
            bind(l.GetParams, "snd_pcm_get_params");
            bind(l.Writei, "snd_pcm_writei");
            bind(l.PollDescriptorsCount, "snd_pcm_poll_descriptors_count");
            bind(l.PollDescriptors, "snd_pcm_poll_descriptors");
            bind(l.PollRevents, "snd_pcm_poll_descriptors_revents");
            bind(l.Resume, "snd_pcm_resume");
            bind(l.State, "snd_pcm_state");
            bind(l.StateName, "snd_pcm_state_name");
            bind(l.Start, "snd_pcm_start");
            bind(l.AvailDelay, "snd_pcm_avail_delay");
            bind(l.Drop, "snd_pcm_drop");
            bind(l.Prepare, "snd_pcm_prepare");
            bind(l.Close, "snd_pcm_close");
            bind(l.ErrorText, "snd_strerror");
        });
    // Library messages go to KeepSoundLibraryMessage as soon as the functions exist, before any
    // PCM call could write them to standard error.
    if (loaded.functions)
        loaded.functions->SetErrorHandler(&KeepSoundLibraryMessage);
    return loaded;
}

} // namespace

const AlsaLibrary* LoadAlsaLibrary(QString* error)
{
    // A function-local static, so the library is loaded once even when several threads call first,
    // and a failed load is not tried again.
    static const LoadedFunctions<AlsaLibrary> loaded = Load();
    return loaded.Get(error);
}

} // namespace platform::speech
