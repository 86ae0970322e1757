/*
 * Works out how one mip level of a picture is laid out when read back to the host. Each side
 * halves per level but never drops below 1. A row holds the width in blocks times the bytes per
 * block, and block-compressed formats store a quarter as many rows, rounded up. A format number
 * outside the table leaves rowBytes, rows and aspect at zero, so bytes() is zero.
 */
#include <array>

#include "render/vulkan/ReadBack.h"
#include "render/vulkan/VulkanNewer.h"

namespace lum::vulkan::detail {
namespace {

struct ReadFormat {
  // Bytes per pixel, or per 4 by 4 block when blockWidth is 4.
  std::uint8_t bytes;
  std::uint8_t blockWidth;
  std::uint32_t aspect;
};

constexpr std::uint32_t kColour = VK_IMAGE_ASPECT_COLOR_BIT;
constexpr std::uint32_t kDepth = VK_IMAGE_ASPECT_DEPTH_BIT;
constexpr std::uint32_t kStencil = VK_IMAGE_ASPECT_STENCIL_BIT;

// By PixelFormat number; a depth-and-stencil picture is read through its depth aspect alone.
constexpr std::array<ReadFormat, 19> kReadFormats{{
    {8, 1, kColour},   // RGBA16Float
    {4, 1, kColour},   // BGRA8Unorm
    {4, 1, kDepth},    // Depth32Float
    {1, 1, kColour},   // R8Unorm
    {16, 1, kColour},  // RGBA32Float
    {1, 1, kStencil},  // Stencil8
    {2, 1, kColour},   // R16Float
    {16, 4, kColour},  // ASTC4x4sRGB
    {16, 4, kColour},  // ASTC4x4HDR
    {2, 1, kDepth},    // Depth16Unorm
    {4, 1, kColour},   // R32Float
    {4, 1, kColour},   // RGBA8sRGB
    {2, 1, kColour},   // R16Uint
    {4, 1, kColour},   // RG16Float
    {4, 1, kColour},   // RGBA8Unorm
    {4, 1, kDepth},    // Depth32FloatStencil8
    {4, 1, kColour},   // R32Uint
    {1, 1, kColour},   // R8Uint
    {4, 1, kColour},   // RGB10A2Unorm
}};

std::uint32_t levelSide(std::uint32_t side, std::uint32_t level) {
  // Shifting a 32-bit value by 32 or more is undefined in C++, hence this guard.
  if (level >= 32) return 1;
  const std::uint32_t shifted = side >> level;
  // For example, 100 at level 3 gives 12, and at level 7 the shift gives 0, which becomes 1.
  return shifted == 0 ? 1 : shifted;
}

}  // namespace

std::uint32_t readBackRows(std::uint8_t format, std::uint32_t height) {
  if (format < kReadFormats.size() && kReadFormats[format].blockWidth == 4) {
    // Widening to 64 bits keeps a height near the maximum from wrapping when 3 is added. For
    // example, a height of 10 gives 3 rows.
    return static_cast<std::uint32_t>((std::uint64_t{height} + 3) / 4);
  }
  return height;
}

ReadBackShape readBackShape(std::uint8_t format, std::uint32_t width, std::uint32_t height, std::uint32_t level) {
  ReadBackShape shape;
  shape.width = levelSide(width, level);
  shape.height = levelSide(height, level);
  if (format >= kReadFormats.size()) return shape;
  const ReadFormat& entry = kReadFormats[format];
  // For example, a 10-wide ASTC level is 3 blocks, so 48 bytes a row, while RGBA16Float at width
  // 10 is 80 bytes.
  const std::uint64_t blocks = (std::uint64_t{shape.width} + entry.blockWidth - 1) / entry.blockWidth;
  shape.rowBytes = blocks * entry.bytes;
  shape.rows = readBackRows(format, shape.height);
  shape.aspect = entry.aspect;
  return shape;
}

}  // namespace lum::vulkan::detail
