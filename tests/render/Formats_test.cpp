// Picture formats, level counts, rectangles in pixels and the fixed samplers, without graphics.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "render/Geometry.h"
#include "render/PixelFormat.h"
#include "render/vulkan/DeviceSamplers.h"
#include "render/vulkan/PictureRecord.h"

namespace lum::vulkan::detail {
namespace {

// Each row pins every format query to one answer, so a new or changed format must be listed here.
// The last two rows are raw values the queries treat as unknown: no name, an undefined Vulkan
// format, no aspect and no bytes.
TEST(PictureFormats, TableOfNamesKindsBytesAndVulkanFormats) {
  struct Row {
    PixelFormat format;
    const char* name;
    VkFormat vulkan;
    VkImageAspectFlags aspect;
    unsigned bytes;
    bool colour;
    bool compressed;
  };
  const VkImageAspectFlags colour = VK_IMAGE_ASPECT_COLOR_BIT;
  const Row rows[] = {
      {PixelFormat::RGBA16Float, "RGBA16Float", VK_FORMAT_R16G16B16A16_SFLOAT, colour, 8, true, false},
      {PixelFormat::BGRA8Unorm, "BGRA8Unorm", VK_FORMAT_B8G8R8A8_UNORM, colour, 4, true, false},
      {PixelFormat::Depth32Float, "Depth32Float", VK_FORMAT_D32_SFLOAT, VK_IMAGE_ASPECT_DEPTH_BIT, 4, false, false},
      {PixelFormat::Stencil8, "Stencil8", VK_FORMAT_S8_UINT, VK_IMAGE_ASPECT_STENCIL_BIT, 1, false, false},
      {PixelFormat::ASTC4x4sRGB, "ASTC4x4sRGB", VK_FORMAT_ASTC_4x4_SRGB_BLOCK, colour, 16, true, true},
      {PixelFormat::ASTC4x4HDR, "ASTC4x4HDR", VK_FORMAT_ASTC_4x4_SFLOAT_BLOCK, colour, 16, true, true},
      {PixelFormat::Depth16Unorm, "Depth16Unorm", VK_FORMAT_D16_UNORM, VK_IMAGE_ASPECT_DEPTH_BIT, 2, false, false},
      {PixelFormat::RGBA8Unorm, "RGBA8Unorm", VK_FORMAT_R8G8B8A8_UNORM, colour, 4, true, false},
      {PixelFormat::Depth32FloatStencil8, "Depth32FloatStencil8", VK_FORMAT_D32_SFLOAT_S8_UINT,
       VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT, 8, false, false},
      {PixelFormat::RGB10A2Unorm, "RGB10A2Unorm", VK_FORMAT_A2B10G10R10_UNORM_PACK32, colour, 4, true, false},
      {static_cast<PixelFormat>(19), "", VK_FORMAT_UNDEFINED, 0, 0, false, false},
      {static_cast<PixelFormat>(255), "", VK_FORMAT_UNDEFINED, 0, 0, false, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(pixelFormatName(row.format), row.name);
    EXPECT_EQ(vulkanFormat(row.format), row.vulkan) << row.name;
    EXPECT_EQ(formatAspect(row.format), row.aspect) << row.name;
    EXPECT_EQ(formatBlockBytes(row.format), row.bytes) << row.name;
    EXPECT_EQ(isColourFormat(row.format), row.colour) << row.name;
    EXPECT_EQ(isCompressedFormat(row.format), row.compressed) << row.name;
    // Only the compressed formats are cut into 4 by 4 blocks, so their 16 block bytes cover
    // sixteen texels, while every other format counts bytes for a single texel.
    EXPECT_EQ(formatBlockSide(row.format), row.compressed ? 4u : 1u) << row.name;
  }
}

// A format holding both depth and stencil yields both aspects, not the stencil alone.
TEST(PictureFormats, AStencilTargetIsStencilAloneOnlyInItsOwnFormat) {
  EXPECT_EQ(stencilFormatAspect(VK_FORMAT_S8_UINT), VkImageAspectFlags{VK_IMAGE_ASPECT_STENCIL_BIT});
  EXPECT_EQ(stencilFormatAspect(VK_FORMAT_D24_UNORM_S8_UINT),
            VkImageAspectFlags{VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT});
}

TEST(LevelCounts, WholeChainsCountsAndRefusals) {
  struct Case {
    std::uint32_t width, height, asked, answer;
    const char* reason;
  };
  // Worked counts: halving 256 by 64 takes its longer side from 256 down to 1 in 8 steps, giving 9
  // levels, and 100 by 60 gives 7. Asking for more than the chain holds returns 0, with a reason
  // naming the limit.
  const Case cases[] = {
      {256, 64, kWholeChain, 9, ""},
      {256, 64, 9, 9, ""},
      {256, 64, 3, 3, ""},
      {1, 1, kWholeChain, 1, ""},
      {100, 60, kWholeChain, 7, ""},
      {256, 64, 10, 0,
       "a picture of 256 by 64 has 9 levels down to 1 by 1, and 10 were asked for; ask for kWholeChain, or 9 or "
       "fewer"},
      {0, 64, kWholeChain, 0, "a picture with no width or no height has no levels"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so an accepted count must leave the reason empty.
    std::string reason;
    EXPECT_EQ(checkLevels(c.width, c.height, c.asked, reason), c.answer) << c.width << "x" << c.height;
    EXPECT_EQ(reason, c.reason);
  }
  EXPECT_EQ(wholeChain(64), 7u);
  // The largest 32-bit side still yields 32 levels rather than wrapping.
  EXPECT_EQ(wholeChain(std::numeric_limits<std::uint32_t>::max()), 32u);
}

TEST(PixelRects, SumsAtTheTopOfThe32BitRangeDoNotWrap) {
  const std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
  const PixelRect farOut{top - 10, top - 10, 100, 100};
  // right() is 64-bit, so top-10 plus 100 gives top+90 instead of wrapping round to a small number
  // that would look inside the screen.
  EXPECT_EQ(farOut.right(), std::uint64_t{top} + 90);
  EXPECT_FALSE(farOut.inside(PixelSize{1920, 1080}));
  EXPECT_EQ(clipRect(farOut, PixelSize{1920, 1080}), PixelRect{});
  const PixelRect huge{0, 0, top, top};
  EXPECT_EQ(huge.area(), std::uint64_t{top} * top);
  EXPECT_EQ(clipRect(huge, PixelSize{640, 480}), (PixelRect{0, 0, 640, 480}));
  // Clipping keeps the origin and cuts the size to the screen: from 600 by 400, there are 640-600
  // = 40 columns and 480-400 = 80 rows left.
  EXPECT_EQ(clipRect(PixelRect{600, 400, 100, 100}, PixelSize{640, 480}), (PixelRect{600, 400, 40, 80}));
  EXPECT_TRUE((PixelRect{0, 0, 640, 480}).inside(PixelSize{640, 480}));
  // An empty rectangle stands for the whole target, as the frame passes' uploads and read-backs
  // take it.
  EXPECT_TRUE(PixelRect{}.meansWhole());
}

TEST(Grids, GroupsCoverEveryThreadWithoutWrapping) {
  const std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
  // Groups round up: 100 threads in groups of 64 need 2.
  EXPECT_EQ(groupsCovering(GridSize{100, 1, 1}, GridSize{64, 1, 1}), (GridSize{2, 1, 1}));
  // The round-up does not overflow 32 bits: (2^32 - 1 + 63) / 64 is 67108864. A grid axis of 0
  // needs 0 groups.
  EXPECT_EQ(groupsCovering(GridSize{top, 8, 0}, GridSize{64, 8, 1}), (GridSize{67108864, 1, 0}));
  // A group side of zero gives zero groups rather than a division by zero.
  EXPECT_EQ(groupsCovering(GridSize{5, 5, 5}, GridSize{0, 1, 1}).x, 0u);
}

TEST(FixedSamplers, TheSlotsDifferFromTheDefaultsAsTheirTableSays) {
  // Slot 0 is the baseline: linear filtering, clamped edges and no level beyond the first. The
  // lines after it check only where each slot departs from it.
  const VkSamplerCreateInfo plain = samplerInfo(0, true);
  EXPECT_EQ(plain.magFilter, VK_FILTER_LINEAR);
  EXPECT_EQ(plain.mipmapMode, VK_SAMPLER_MIPMAP_MODE_NEAREST);
  EXPECT_EQ(plain.addressModeU, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE);
  EXPECT_EQ(plain.maxLod, 0.0f);
  EXPECT_EQ(samplerInfo(1, true).minFilter, VK_FILTER_NEAREST);
  EXPECT_EQ(samplerInfo(3, true).maxLod, 1000.0f);
  EXPECT_EQ(samplerInfo(3, true).addressModeW, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER);
  EXPECT_EQ(samplerInfo(7, true).addressModeV, VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT);
  EXPECT_TRUE(samplerInfo(9, true).unnormalizedCoordinates);
  EXPECT_EQ(samplerInfo(9, true).magFilter, VK_FILTER_NEAREST);
  EXPECT_EQ(samplerInfo(10, true).compareOp, VK_COMPARE_OP_LESS);
  const VkSamplerCreateInfo shadow = samplerInfo(12, true);
  EXPECT_TRUE(shadow.compareEnable);
  EXPECT_EQ(shadow.compareOp, VK_COMPARE_OP_LESS_OR_EQUAL);
  EXPECT_EQ(shadow.borderColor, VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE);
  EXPECT_TRUE(samplerInfo(13, true).anisotropyEnable);
  EXPECT_EQ(samplerInfo(13, true).maxAnisotropy, 8.0f);
  // The second argument switches anisotropy: with it off, slot 13 drops anisotropy and its maximum
  // falls to 1.
  EXPECT_FALSE(samplerInfo(13, false).anisotropyEnable);
  EXPECT_EQ(samplerInfo(13, false).maxAnisotropy, 1.0f);
  EXPECT_EQ(samplerInfo(14, true).addressModeU, VK_SAMPLER_ADDRESS_MODE_REPEAT);
  const VkSamplerCreateInfo wrapU = samplerInfo(15, true);
  EXPECT_EQ(wrapU.addressModeU, VK_SAMPLER_ADDRESS_MODE_REPEAT);
  EXPECT_EQ(wrapU.addressModeV, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE);
}

}  // namespace
}  // namespace lum::vulkan::detail
