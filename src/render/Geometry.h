#pragma once
// Sizes and rectangles in pixels, and dispatch grids. Sides are unsigned 32-bit; every sum or product of them
// is worked out in 64 bits, so that a rectangle far out at the edge of the 32-bit range never wraps round
// into one that looks inside a picture.
#include <cstdint>

namespace lum {

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  std::uint64_t area() const { return std::uint64_t{width} * height; }
  bool empty() const { return width == 0 || height == 0; }
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PixelRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // One past the last column and row, in 64 bits.
  std::uint64_t right() const { return std::uint64_t{x} + width; }
  std::uint64_t bottom() const { return std::uint64_t{y} + height; }
  std::uint64_t area() const { return std::uint64_t{width} * height; }
  // Both sides 0: where an operation says so, the whole target.
  bool meansWhole() const { return width == 0 && height == 0; }
  // Lies wholly inside a picture of that size.
  bool inside(PixelSize size) const { return right() <= size.width && bottom() <= size.height; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The part of a rectangle inside a picture of that size; empty (all 0 sides) when nothing of it is.
PixelRect clipRect(const PixelRect& rect, PixelSize size);

struct GridSize {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t z = 0;

  std::uint64_t count() const { return std::uint64_t{x} * y * z; }
  friend bool operator==(const GridSize&, const GridSize&) = default;
};

// Whole groups of `group` that cover `threads`, rounded up side by side; 0 on a side whose group is 0.
GridSize groupsCovering(GridSize threads, GridSize group);

}  // namespace lum
