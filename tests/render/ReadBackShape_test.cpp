// Read-back sizes as a table: the level's sides, the bytes of a row (of blocks for the compressed formats), the
// rows stored and the aspect read.
#include <gtest/gtest.h>

#include <vector>

#include "render/PixelFormat.h"
#include "render/vulkan/ReadBack.h"
#include "render/vulkan/VulkanNewer.h"

namespace lum::vulkan::detail {
namespace {

// Each row holds the inputs (format, base size, level) and the expected level size, row bytes,
// total bytes and aspect.
struct ShapeCase {
  PixelFormat format;
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t level;
  std::uint32_t levelWidth;
  std::uint32_t levelHeight;
  std::uint64_t rowBytes;
  std::uint64_t bytes;
  std::uint32_t aspect;
};

TEST(ReadBackShape, FollowsTheFormatTableAndTheLevel) {
  const std::uint32_t colour = VK_IMAGE_ASPECT_COLOR_BIT;
  // For example, RGBA16Float at 100 × 60, level 2, is 25 × 15 at 8 bytes a pixel: 200 bytes a row
  // and 3000 in all. ASTC 4×4 at 10 × 10 is 3 × 3 blocks of 16 bytes: 48 a row and 144 in all.
  // Level 40 of 64 × 64 stops at 1 × 1.
  const std::vector<ShapeCase> cases{
      {PixelFormat::RGBA16Float, 100, 60, 2, 25, 15, 200, 3000, colour},
      {PixelFormat::RGBA16Float, 100, 60, 6, 1, 1, 8, 8, colour},
      {PixelFormat::ASTC4x4sRGB, 10, 10, 0, 10, 10, 48, 144, colour},
      {PixelFormat::ASTC4x4HDR, 4, 1, 0, 4, 1, 16, 16, colour},
      {PixelFormat::Depth32FloatStencil8, 64, 32, 0, 64, 32, 256, 8192, VK_IMAGE_ASPECT_DEPTH_BIT},
      {PixelFormat::Stencil8, 8, 8, 0, 8, 8, 8, 64, VK_IMAGE_ASPECT_STENCIL_BIT},
      {PixelFormat::Depth16Unorm, 3, 3, 1, 1, 1, 2, 2, VK_IMAGE_ASPECT_DEPTH_BIT},
      {PixelFormat::RGBA8Unorm, 64, 64, 40, 1, 1, 4, 4, colour},
      {PixelFormat::RGBA32Float, 5, 2, 0, 5, 2, 80, 160, colour},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(pixelFormatName(c.format));
    // The format goes in as its table index.
    const ReadBackShape shape = readBackShape(static_cast<std::uint8_t>(c.format), c.width, c.height, c.level);
    EXPECT_EQ(shape.width, c.levelWidth);
    EXPECT_EQ(shape.height, c.levelHeight);
    EXPECT_EQ(shape.rowBytes, c.rowBytes);
    EXPECT_EQ(shape.bytes(), c.bytes);
    EXPECT_EQ(shape.aspect, c.aspect);
  }
}

TEST(ReadBackShape, AFormatPastTheTableHasNoBytes) {
  // With an index past the table, the shape has no bytes and no aspect.
  const ReadBackShape shape = readBackShape(19, 8, 8, 0);
  EXPECT_EQ(shape.bytes(), 0u);
  EXPECT_EQ(shape.aspect, 0u);
}

}  // namespace
}  // namespace lum::vulkan::detail
