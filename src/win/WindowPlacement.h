#pragma once
// Where the main window is: what the window reports and what the settings keep between runs.
#include <cstdint>
#include <string>

#include "os/ScreenRect.h"

namespace lum::win {

// Rectangles on the screen in device pixels, frame included: left, top, right, bottom.
using Rect = os::ScreenRect;

struct WindowPlacement {
  bool fullscreen = false;
  Rect window;              // the normal window's rectangle; may be empty
  std::uint32_t dpi = 96;   // the dots per inch at which `window` was taken
  bool span = false;        // full screen spans every monitor
  bool repeat = false;      // while spanning, the picture is repeated on each monitor
  std::string monitor;      // the name of the full-screen monitor
};

// What the window is made with.
struct WindowStart {
  std::string title;  // UTF-8
  WindowPlacement placement;
};

}  // namespace lum::win
