#pragma once
// A rectangle on the screen in device pixels: left and top inside, right and bottom one past the edge.
#include <cstdint>

namespace lum::os {

struct ScreenRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  // Empty unless it has a positive width and height.
  bool empty() const { return !(left < right && top < bottom); }
  std::int64_t width() const { return std::int64_t{right} - left; }
  std::int64_t height() const { return std::int64_t{bottom} - top; }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

}  // namespace lum::os
