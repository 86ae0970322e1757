#pragma once
// The X protocol carries a window's position and size in 16 bits and the toolkit refuses larger windows; a
// larger size asked for makes the display server stall rather than refuse. Every window the program places is
// kept within these.
#include <algorithm>
#include <cstdint>

namespace lum::os {

inline constexpr std::int64_t largestWindowSide = 32767;

// A width or height to ask for: at least 1, at most the largest side.
inline std::int32_t windowSide(std::int64_t size) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(size, 1, largestWindowSide));
}

// A left or top edge to ask for, within the protocol's signed 16 bits.
inline std::int32_t windowEdge(std::int64_t at) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(at, -largestWindowSide - 1, largestWindowSide));
}

}  // namespace lum::os
