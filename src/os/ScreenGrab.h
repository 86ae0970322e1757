#pragma once
// Grabs what an X screen shows, for the run command's screenshot and the whole-program tests that check what a
// window shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lum::os {

struct ScreenGrab {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::byte> pixels;  // RGBA, 8 bits each, top row first
};

// The whole screen of the display named (empty: $DISPLAY), or of one window when `window` is not 0; empty, with
// the reason in `why`, when the display cannot be opened or the image cannot be read.
ScreenGrab grabScreen(const std::string& display, unsigned long window, std::string& why);

}  // namespace lum::os
