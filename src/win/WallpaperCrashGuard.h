#pragma once
// The process-wide guard that takes the live wallpaper out of sight when the program dies of an uncaught
// fault, before its last picture can linger on the desktop. It is armed while the picture is behind the icons.
// The handler may run on any thread, so the window is only ever read and replaced by atomic exchange.
#include <cstdint>

#include "os/DesktopWindows.h"

namespace lum::win {

// Names the window to hide (0 for none) and the desktop that hides it; the first call installs the handler
// for the rest of the process. Answers the window named before.
std::uint64_t armCrashGuard(os::DesktopWindows* desktop, std::uint64_t window);

// The handler: hides the named window, if any, then hands over to the handler that was there before (or ends
// the process as the run time would).
[[noreturn]] void hideOnCrash();

}  // namespace lum::win
