#pragma once
// A frame's read-back results, shared between the asker and the frame, and the sizes of a picture read back.
// Submission fills a picture read-back's size fields; completion fills the bytes and sets `ready`, and only when
// the frame's work finished.
#include <cstdint>
#include <vector>

namespace lum::vulkan {

struct BufferReadBack {
  bool ready = false;
  std::vector<std::uint8_t> bytes;
};

struct ReadBack {
  bool ready = false;
  // The picture's PixelFormat number.
  std::uint8_t format = 0;
  // The size in pixels of the level read.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // One row of pixels, or of 4 by 4 blocks for a block-compressed format.
  std::uint64_t rowBytes = 0;
  std::vector<std::uint8_t> pixels;
};

namespace detail {

// How one level of a picture is read back: a depth-and-stencil picture through its depth aspect alone.
struct ReadBackShape {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t rowBytes = 0;
  // Rows of pixels, or of blocks for the compressed formats.
  std::uint32_t rows = 0;
  // VK_IMAGE_ASPECT_*_BIT; 0 for a format number outside the table.
  std::uint32_t aspect = 0;

  std::uint64_t bytes() const { return rowBytes * rows; }
};

// The shape of `level` of a picture of that size and PixelFormat number; each side at least 1.
ReadBackShape readBackShape(std::uint8_t format, std::uint32_t width, std::uint32_t height, std::uint32_t level);
// Rows stored for a picture `height` pixels high: a quarter of it, rounded up, for the compressed formats.
std::uint32_t readBackRows(std::uint8_t format, std::uint32_t height);

}  // namespace detail
}  // namespace lum::vulkan
