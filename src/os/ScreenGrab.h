#pragma once
// What the display shows in a rectangle of the screen, read back from the X server: for checking what the
// program's windows painted.
#include <cstdint>
#include <vector>

#include "os/ScreenRect.h"

namespace lum::os {

// The pixels as 0xFFRRGGBB, top row first; empty when there is no display or the rectangle is off the screen.
std::vector<std::uint32_t> grabScreen(const ScreenRect& rect);

}  // namespace lum::os
