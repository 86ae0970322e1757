#pragma once
// What an X screen shows, read back from the X server: for the run command's screenshot and for checking what
// the program's windows painted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "os/ScreenRect.h"

namespace lum::os {

struct ScreenGrab {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::byte> pixels;  // RGBA, 8 bits each, top row first
};

// The whole screen of the display named (empty: $DISPLAY), or of one window when `window` is not 0; empty, with
// the reason in `why`, when the display cannot be opened or the image cannot be read.
ScreenGrab grabScreen(const std::string& display, unsigned long window, std::string& why);

// A rectangle of $DISPLAY's screen as 0xFFRRGGBB, top row first; empty when there is no display or the
// rectangle is not wholly on the screen.
std::vector<std::uint32_t> grabScreen(const ScreenRect& rect);

}  // namespace lum::os
