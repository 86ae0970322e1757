#pragma once
// The program's windows over GTK 3 on X11. Nothing here shows a toolkit type, so the shell can make the window
// system without including GTK.
#include <memory>
#include <string>

#include "os/NativeWindow.h"

namespace lum::os {

// Connects to the X display named by DISPLAY (once a process); null with `why` set to a sentence for the user
// when there is no display to open windows on.
std::unique_ptr<WindowSystem> makeGtkWindowSystem(std::string& why);

// True when the toolkit holds events that a wait on the display connection would not see (already read from
// the connection); false before the toolkit was started.
bool toolkitEventsWaiting();

}  // namespace lum::os
