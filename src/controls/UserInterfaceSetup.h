#pragma once

namespace controls {

// Puts the real message boxes behind the core's seams: CustomMessage()
// becomes a VNXCustomMessage and ShowPlainMessage the platform's plain
// message box. Called once at start-up (and by tests).
void RegisterUserInterface();

} // namespace controls
