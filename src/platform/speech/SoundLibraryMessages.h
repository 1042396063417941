#pragma once
// ALSA prints its errors on standard error itself, several lines for one
// missing sound card. Routed here instead, they are logged under the speech
// category at debug level, and the first one names the cause in the voice's
// one warning.

#include <QString>

namespace platform::speech {

// ALSA's error handler (snd_lib_error_handler_t), installed when ALSA loads.
void KeepSoundLibraryMessage(const char* file, int line, const char* function, int error, const char* format, ...);

// The first message since the last call, as "ALSA: <text>"; empty when none.
QString TakeSoundLibraryMessage();

} // namespace platform::speech
