#pragma once
// The desktop session asking the program to end (log-out, shut-down, a
// terminal's Ctrl+C): SIGTERM, SIGINT and SIGHUP become a call on the GUI
// thread, where the program can close its main window in good order.

#include <functional>

namespace platform {

// From now on each such signal calls `handler` once on the GUI thread, from
// the event loop; an empty function gives the signals their default action
// back. Needs a running application object.
void OnTerminationRequest(std::function<void()> handler);

} // namespace platform
