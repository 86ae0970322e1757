#pragma once
// Where the main window is: what the window reports and what the settings keep between runs.
#include <cstdint>
#include <string>

namespace lum::win {

struct WindowPlacement {
  bool fullscreen = false;
  // The window's rectangle in screen pixels and the dots per inch at which it was taken.
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  std::uint32_t dpi = 96;
  bool span = false;    // full screen spans every monitor
  bool repeat = false;  // the picture is repeated on each monitor
  std::string monitor;  // the name of the monitor the window is on
};

}  // namespace lum::win
