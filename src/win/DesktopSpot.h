#pragma once
// Where the live wallpaper can sit on the desktop, decided from the display server's list of windows. When a
// desktop program shows the icons in a window of its own, the picture goes right under that window; without
// one, the root window is the desktop and the picture goes under every other window.
#include <cstdint>
#include <string>

#include "os/DesktopWindows.h"

namespace lum::win {

enum class DesktopKind : std::uint8_t {
  nowhere = 0,      // no desktop to go behind
  belowIcons = 1,   // a desktop program's window holds the icons; the picture lies right below it
  behindIcons = 2,  // no window holds icons; the picture lies behind every window, on the root window
};

struct DesktopSpot {
  DesktopKind kind = DesktopKind::nowhere;
  std::uint64_t host = 0;      // the window the picture belongs to: the icons' window or the root
  std::uint64_t iconView = 0;  // the window holding the icons, which the picture goes right under; 0 for none
};

// The description the "backdrop: " lines and the refusals use; any unknown value reads as nowhere.
const char* describeDesktopKind(DesktopKind kind);

// The spot on the desktop as listed now. Only viewable windows of other programs typed as the desktop count;
// the topmost holds the icons.
DesktopSpot findDesktop(const os::DesktopTree& tree);
DesktopSpot findDesktop(const os::DesktopWindows& desktop);

// Makes a desktop window paint itself again, children included; nothing for 0 or a window that is gone.
void redrawDesktop(os::DesktopWindows& desktop, std::uint64_t window);

}  // namespace lum::win
