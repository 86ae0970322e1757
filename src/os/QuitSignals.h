#pragma once
// The session ending and the window's close arrive here as SIGTERM, SIGINT and SIGHUP. The handlers only note
// the request and wake whoever waits for input; the main loop then shuts down in its own order.

namespace lum::os {

// Installs the handlers once (later calls do nothing).
void catchQuitSignals();

// Whether a quit signal has arrived since the handlers were installed.
bool quitRequested();

// A descriptor that becomes readable when a quit signal arrives; -1 before the handlers are installed.
int quitSignalDescriptor();

}  // namespace lum::os
