#pragma once
// Where the main window is: what the window reports and what the settings keep between runs.
#include <cstdint>
#include <string>

#include "os/ScreenRect.h"

namespace lum::win {

// Rectangles on the screen in device pixels, frame included: left, top, right, bottom.
using Rect = os::ScreenRect;

// The fields have the order and widths the settings keep them in.
struct WindowPlacement {
  bool fullscreen = false;
  // The normal window's rectangle (frame included; may be empty) and the dots per inch it was taken at.
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  std::uint32_t dpi = 96;
  bool span = false;    // full screen spans every monitor
  bool repeat = false;  // while spanning, the picture is repeated on each monitor
  std::string monitor;  // the name of the full-screen monitor

  Rect window() const { return {left, top, right, bottom}; }
  void setWindow(const Rect& rect) {
    left = rect.left;
    top = rect.top;
    right = rect.right;
    bottom = rect.bottom;
  }
};

// What the window is made with.
struct WindowStart {
  std::string title;  // UTF-8
  WindowPlacement placement;
};

}  // namespace lum::win
