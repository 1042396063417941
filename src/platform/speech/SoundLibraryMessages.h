#pragma once
// ALSA, which pcaudio plays through, prints its errors on standard error
// itself, several lines for one missing sound card. Routed here instead, they
// are logged under the speech category at debug level, and the first one
// names the cause in the voice's one warning.

#include <QString>

namespace platform::speech {

// Hands ALSA's messages to this routing; without ALSA loaded, nothing.
// Call once the sound library is loaded.
void RouteSoundLibraryMessages();

// The first message since the last call, as "ALSA: <text>"; empty when none.
QString TakeSoundLibraryMessage();

} // namespace platform::speech
