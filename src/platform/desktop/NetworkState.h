#pragma once
// Whether the machine has a usable network connection.

#include <cstdint>

namespace platform {

// The connection flag the program's callers know: a local-area connection.
inline constexpr uint32_t kConnectionLan = 0x02;

// True when any interface other than loopback is up, running and has an
// address; `flags` is kConnectionLan then, 0 otherwise.
bool NetworkConnected(uint32_t& flags);

} // namespace platform
