#pragma once
// A scripted desktop as a desktop program leaves it: a root window and, on it, the window that shows the icons.
#include <cstdint>

#include "os/ScriptedDesktopWindows.h"

namespace lum::testing {

// A shown top-level window of the desktop program.
inline os::DesktopWindow desktopWindow(std::uint64_t id) {
  os::DesktopWindow window;
  window.id = window.client = id;
  window.viewable = true;
  window.desktop = true;
  return window;
}

// Scripts the root window `root` with the icons window `icons` on it, both existing.
inline void scriptIconsDesktop(os::ScriptedDesktopWindows& desktop, std::uint64_t root, std::uint64_t icons) {
  desktop.desktop.root = root;
  desktop.alive.insert(root);
  desktop.add(desktopWindow(icons));
}

}  // namespace lum::testing
