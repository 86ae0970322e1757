// Pictures uploaded from the processor, on the software graphics: what they hold and what is refused.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "DeviceFixture.h"

namespace lum::testing {
namespace {

using vulkan::detail::PictureRecord;

PictureRecord& recordOf(const Texture& texture) {
  // The picture record is reached through the texture's read view; dynamic_cast on a reference
  // throws std::bad_cast if that view is of another type.
  return *dynamic_cast<const vulkan::detail::VulkanReadView&>(texture.readView()).picture;
}

class TexturesTest : public DeviceTest {};

// An uploaded picture of one level is left read-only and ready to sample, with no writes recorded;
// it is not a target, cannot be copied out and cannot make levels.
TEST_F(TexturesTest, AOneLevelPictureIsReadOnlyAndReadyToSample) {
  const std::uint32_t texel = 0x11223344;
  TextureDescription description = describePicture(1, 1, PixelFormat::RGBA8Unorm);
  description.callerByte0 = 9;
  const std::shared_ptr<Texture> texture = device().createTexture(description, &texel, 4);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->description().callerByte0, 9);
  const PictureRecord& record = recordOf(*texture);
  EXPECT_EQ(record.label, "picture 1, 1 by 1 RGBA8Unorm");
  EXPECT_EQ(record.layout, std::uint32_t{VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL});
  EXPECT_EQ(record.access.lastWrites, 0u);
  EXPECT_FALSE(record.isTarget);
  EXPECT_TRUE(record.sampled);
  EXPECT_FALSE(record.copyable);
  EXPECT_FALSE(record.canMakeLevels);
}

// Each row is padded to 16 bytes, and byte i of row r holds r * 16 + i, so a read back that kept
// the padding would shift every byte of row 1 by 4.
TEST_F(TexturesTest, RowsWiderThanTheirTexelsAreReadTightly) {
  const std::uint32_t width = 3;
  const std::uint32_t height = 2;
  const std::size_t rowBytes = 16;  // 12 bytes of texels, 4 bytes the upload must skip
  std::vector<std::uint8_t> pixels(rowBytes * height, 0xEE);
  for (std::uint32_t row = 0; row < height; ++row) {
    // The last 4 bytes of each row are left as 0xEE; none of them may appear in the picture.
    for (std::size_t i = 0; i < width * 4; ++i) pixels[row * rowBytes + i] = static_cast<std::uint8_t>(row * 16 + i);
  }
  // Two levels, so that the picture may be copied out and its first level read back.
  const std::shared_ptr<Texture> texture =
      device().uploadMipped(describePicture(width, height, PixelFormat::RGBA8Unorm), pixels.data(), rowBytes, 2);
  ASSERT_TRUE(texture);
  PictureRecord& record = recordOf(*texture);
  EXPECT_EQ(record.label, "picture 1, 3 by 2 RGBA8Unorm, 2 levels");
  // Level 0 comes back tightly packed: 3 by 2 texels of 4 bytes give 24 bytes, with row r starting
  // at r * 12.
  const std::vector<std::byte> texels = readLevel(record, 0, 4);
  ASSERT_EQ(texels.size(), 24u);
  for (std::uint32_t row = 0; row < height; ++row) {
    for (std::size_t i = 0; i < width * 4; ++i) {
      EXPECT_EQ(std::to_integer<std::size_t>(texels[row * 12 + i]), row * 16 + i);
    }
  }
}

TEST_F(TexturesTest, LevelsAreMadeFromTheFirstByLinearReduction) {
  // The single texel of the second level is the mean of the four, (0 + 100 + 200 + 100) / 4 = 100,
  // checked to within 1 for rounding.
  const std::uint8_t pixels[4] = {0, 100, 200, 100};  // a 2 by 2 R8Unorm picture averaging 100
  const std::shared_ptr<Texture> texture =
      device().uploadMipped(describePicture(2, 2, PixelFormat::R8Unorm), pixels, 2, kWholeChain);
  ASSERT_TRUE(texture) << (refusals().empty() ? "" : refusals().back());
  PictureRecord& record = recordOf(*texture);
  // A 2 by 2 picture halves to 1 by 1, so its whole chain is 2 levels.
  EXPECT_EQ(record.levels, 2u);
  EXPECT_TRUE(record.canMakeLevels);
  EXPECT_TRUE(record.copyable);
  const std::vector<std::byte> smallest = readLevel(record, 1, 1);
  ASSERT_EQ(smallest.size(), 1u);
  EXPECT_NEAR(std::to_integer<int>(smallest[0]), 100, 1);
}

TEST_F(TexturesTest, AWholeChainIsNamedInTheLabel) {
  const std::vector<std::uint8_t> pixels(256 * 64 * 8);
  const std::shared_ptr<Texture> texture =
      device().uploadMipped(describePicture(256, 64, PixelFormat::RGBA16Float), pixels.data(), 256 * 8, kWholeChain);
  ASSERT_TRUE(texture);
  EXPECT_EQ(recordOf(*texture).label, "picture 1, 256 by 64 RGBA16Float, 9 levels");
}

TEST_F(TexturesTest, RefusedUploadsAreAnsweredWithTheirSentence) {
  // 4 MiB of zeros covers every case here; the largest, 640 by 480 at 4 bytes, is 1228800 bytes.
  const std::vector<std::uint8_t> pixels(1 << 22);
  struct Case {
    const char* what;
    std::function<void(TextureDescription&, std::size_t& rowBytes, unsigned& levels)> change;
    std::string sentence;
  };
  const std::string device = device_->facts().deviceName;
  // The layer limit of these graphics is written into the expected sentences, since the sentence
  // quotes it.
  const std::string maxLayers = std::to_string(state().properties.limits.maxImageArrayLayers);
  std::vector<Case> cases = {
      {"too many levels", [](TextureDescription&, std::size_t&, unsigned& levels) { levels = 10; },
       "A picture with mip levels was refused: a picture of 256 by 64 has 9 levels down to 1 by 1, and 10 were asked "
       "for; ask for kWholeChain, or 9 or fewer.  This is a fault in the program."},
      {"depth", [](TextureDescription& d, std::size_t&, unsigned&) { d.format = PixelFormat::Depth32Float; },
       "A picture in Depth32Float was offered for upload; a picture is colour, and depth or stencil is drawn, never "
       "uploaded.  This is a fault in the program."},
      {"no format", [](TextureDescription& d, std::size_t&, unsigned&) { d.format = static_cast<PixelFormat>(40); },
       "A picture in  was offered for upload; a picture is colour, and depth or stencil is drawn, never uploaded.  "
       "This is a fault in the program."},
      {"short rows",
       [](TextureDescription& d, std::size_t& rowBytes, unsigned&) {
         d = describePicture(640, 480, PixelFormat::RGBA8Unorm);
         // A row of 640 RGBA8Unorm texels is 640 * 4 = 2560 bytes, so rows of 2556 are 4 bytes
         // short.
         rowBytes = 2556;
       },
       "A picture's rows were said to be 2556 bytes, and a row of 640 by 480 RGBA8Unorm is 2560, so it was refused "
       "rather than read past its end.  This is a fault in the program."},
      {"layers with levels",
       [](TextureDescription& d, std::size_t&, unsigned& levels) {
         d.layers = 4;
         // Four layers with two levels breaks the rule that levels come only with one layer.
         levels = 2;
       },
       "A picture of 4 layers, 2 levels and 1 samples a pixel was refused: a picture to upload has from 1 to " +
           maxLayers + " layers here (these graphics' maxImageArrayLayers), one sample, and levels only with one "
                       "layer.  This is a fault in the program."},
      {"no layers", [](TextureDescription& d, std::size_t&, unsigned&) { d.layers = 0; },
       "A picture of 0 layers and 1 samples a pixel was refused: a picture to upload has from 1 to " + maxLayers +
           " layers here (these graphics' maxImageArrayLayers), one sample, and levels only with one layer.  This is "
           "a fault in the program."},
      {"samples", [](TextureDescription& d, std::size_t&, unsigned&) { d.samples = 4; },
       "A picture of 1 layers and 4 samples a pixel was refused: a picture to upload has from 1 to " + maxLayers +
           " layers here (these graphics' maxImageArrayLayers), one sample, and levels only with one layer.  This is "
           "a fault in the program."},
  };
  // Which sentence refuses the compressed case depends on whether the graphics read ASTC: if they
  // do, it is refused for its levels, otherwise for its compression.
  const bool ldr = device_->facts().astcLdr;
  cases.push_back(
      {"compressed with levels",
       [](TextureDescription& d, std::size_t& rowBytes, unsigned& levels) {
         d = describePicture(16, 16, PixelFormat::ASTC4x4sRGB);
         // 16 texels make 4 ASTC blocks of 16 bytes, so a row of blocks is 64 bytes.
         rowBytes = 64;
         levels = 2;
       },
       ldr ? std::string{"A picture with mip levels was refused: a compressed picture's levels are compressed with it, "
                         "never made from its first here; ship its levels with it."}
           : "A picture compressed as ASTC4x4sRGB cannot be shown: " + device +
                 " cannot read that compression (Vulkan's textureCompressionASTC_LDR, which most desktop graphics "
                 "lack).  Such pictures are to be shipped compressed as BC6H or BC7 (Vulkan's textureCompressionBC)."});
  // Each case starts over from the 256 by 64 RGBA16Float picture with tight 2048-byte rows and one
  // level, and changes only what it needs.
  for (const Case& c : cases) {
    forget();
    TextureDescription description = describePicture(256, 64, PixelFormat::RGBA16Float);
    std::size_t rowBytes = 256 * 8;
    unsigned levels = 1;
    c.change(description, rowBytes, levels);
    EXPECT_EQ(device_->uploadMipped(description, pixels.data(), rowBytes, levels), nullptr) << c.what;
    EXPECT_EQ(onlyRefusal(), c.sentence) << c.what;
  }
}

TEST_F(TexturesTest, ACompressedPictureReadsWholeBlocks) {
  if (!device_->facts().astcLdr) GTEST_SKIP() << "these graphics read no ASTC";
  // 10 texels round up to 3 blocks of 4 each way, and each block is 16 bytes, so 3 rows of 48
  // bytes.
  const std::vector<std::uint8_t> blocks(3 * 3 * 16);  // 10 by 10 is 3 rows of 3 blocks
  const std::shared_ptr<Texture> texture =
      device().createTexture(describePicture(10, 10, PixelFormat::ASTC4x4sRGB), blocks.data(), 48);
  EXPECT_TRUE(texture);
}

TEST_F(TexturesTest, APictureWiderThanTheGraphicsReadIsRefusedForReading) {
  const std::uint32_t width = state().facts.maxImageSide + 1;
  // The byte count is widened to std::size_t before the multiplication, so it is worked out in
  // that type.
  const std::vector<std::uint8_t> row(std::size_t{width} * 4);
  EXPECT_EQ(device().createTexture(describePicture(width, 1, PixelFormat::RGBA8Unorm), row.data(), row.size()),
            nullptr);
  const std::string sentence = onlyRefusal();
  EXPECT_NE(sentence.find(" cannot make a picture 1, " + std::to_string(width) + " by 1 RGBA8Unorm for reading (at most "),
            std::string::npos)
      << sentence;
}

TEST_F(TexturesTest, NothingToUploadOrALostDeviceIsEmptyWithoutAWord) {
  const std::uint32_t texel = 0;
  const TextureDescription description = describePicture(1, 1, PixelFormat::RGBA8Unorm);
  // No data, no bytes, a zero width and a lost device each give no picture, and the final check
  // shows that none of them produced a refusal.
  EXPECT_EQ(device().createTexture(description, nullptr, 4), nullptr);
  EXPECT_EQ(device().createTexture(description, &texel, 0), nullptr);
  EXPECT_EQ(device().createTexture(describePicture(0, 1, PixelFormat::RGBA8Unorm), &texel, 4), nullptr);
  state().lost = true;
  EXPECT_EQ(device().createTexture(description, &texel, 4), nullptr);
  EXPECT_EQ(device().uploadMipped(description, &texel, 4, kWholeChain), nullptr);
  // The lost flag is set back to false before the final check.
  state().lost = false;
  EXPECT_TRUE(refusals().empty());
}

}  // namespace
}  // namespace lum::testing
