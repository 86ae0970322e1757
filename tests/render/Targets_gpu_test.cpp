// Render targets and volumes on the software graphics: what each request makes, and the sentence each refused
// request is answered with.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "DeviceFixture.h"

namespace lum::testing {
namespace {

using vulkan::detail::PictureRecord;
using vulkan::detail::targetPicture;

// Every test starts from this plain description and then changes only the fields it is about, so a
// refusal or a flag can be traced to that one change.
TextureDescription picture(std::uint32_t width, std::uint32_t height, PixelFormat format) {
  return describePicture(width, height, format);
}

class TargetsTest : public DeviceTest {
 protected:
  // The name from the device's facts opens each sentence that refuses a request for what these
  // particular graphics lack, as in the "too many layers" case.
  std::string device() const { return device_->facts().deviceName; }
};

TEST_F(TargetsTest, RefusedRequestsAreAnsweredWithTheirSentence) {
  const VkPhysicalDeviceLimits& limits = state().properties.limits;
  // The smaller of the two layer limits is the one that binds, so the "too many layers" case asks
  // for one layer past it and expects that number in the sentence.
  const std::uint32_t mostLayers = std::min(limits.maxImageArrayLayers, limits.maxFramebufferLayers);
  // Each case names itself for the failure message, changes the base 256 by 64 RGBA16Float
  // description, and gives the exact sentence the single refusal must be.
  struct Case {
    const char* what;
    std::function<void(TextureDescription&)> change;
    std::string sentence;
  };
  // The level counts are traced from the base size: 256 by 64 halves to 1 by 1 in 9 levels (256,
  // 128, 64, 32, 16, 8, 4, 2, 1), so 10 is refused; a 64 by 64 by 64 volume halves 64 to 1 in 7
  // levels, so 8 is refused. A volume is asked for by a non-zero depth, and the two volume cases
  // show that a depth of 0 with kernel writes, and a depth of 4 without them, are refused with the
  // same sentence.
  const std::vector<Case> cases = {
      {"no layers", [](TextureDescription& d) { d.layers = 0; },
       "A render target of 0 layers was asked for; one of several layers is a stored colour target of one sample and "
       "one level that no kernel writes.  This is a fault in the program."},
      {"layers of samples", [](TextureDescription& d) { d.layers = 2; d.samples = 4; },
       "A render target of 2 layers was asked for; one of several layers is a stored colour target of one sample and "
       "one level that no kernel writes.  This is a fault in the program."},
      {"too many layers", [&](TextureDescription& d) { d.layers = mostLayers + 1; },
       device() + " draws into at most " + std::to_string(mostLayers) + " layers at once, and a target of " +
           std::to_string(mostLayers + 1) + " was asked for; the effect that asked shows without it."},
      {"no samples", [](TextureDescription& d) { d.samples = 0; },
       "A render target of 0 samples a pixel was asked for; a target holds 1, 2, 4 or 8.  This is a fault in the "
       "program."},
      {"three samples", [](TextureDescription& d) { d.samples = 3; },
       "A render target of 3 samples a pixel was asked for; a target holds 1, 2, 4 or 8.  This is a fault in the "
       "program."},
      {"tiles for kernels", [](TextureDescription& d) { d.tileOnly = 1; d.kernelWrites = 1; },
       "A render target that lives only in the tiles was asked to be written by a kernel; a kernel reads and writes "
       "its target in place, so it must be stored.  This is a fault in the program."},
      {"samples read", [](TextureDescription& d) { d.samples = 4; d.read = 1; },
       "A render target of 4 samples a pixel was asked to be written by a kernel or read; one of several samples is "
       "resolved into a target of one, which is read.  This is a fault in the program."},
      {"samples with levels", [](TextureDescription& d) { d.samples = 4; d.mipLevels = 2; },
       "A render target of 4 samples a pixel was asked to have mip levels; only a target of one sample can have its "
       "levels made from its first.  This is a fault in the program."},
      {"no width", [](TextureDescription& d) { d.width = 0; },
       "Something asked for a render target with no width or no height, which nothing could be drawn into, so it was "
       "refused.  This usually happens for one frame while a window is resized and clears itself; if it repeats, it "
       "is a fault in the program."},
      {"compressed", [](TextureDescription& d) { d.format = PixelFormat::ASTC4x4sRGB; },
       "A render target in ASTC4x4sRGB was asked for; a compressed format can be read, never drawn into.  This is a "
       "fault in the program."},
      {"levels of depth", [](TextureDescription& d) { d.format = PixelFormat::Depth32Float; d.mipLevels = 0; },
       "A target with mip levels was refused: a target in Depth32Float cannot have levels made from its first (only a "
       "colour target that is stored can: each level is blitted from the one before, with Vulkan's vkCmdBlitImage); "
       "make it with one level.  This is a fault in the program."},
      {"levels in tiles", [](TextureDescription& d) { d.tileOnly = 1; d.mipLevels = 2; },
       "A target with mip levels was refused: a target in RGBA16Float that lives only in the tiles cannot have levels "
       "made from its first (only a colour target that is stored can: each level is blitted from the one before, with "
       "Vulkan's vkCmdBlitImage); make it with one level.  This is a fault in the program."},
      {"too many levels", [](TextureDescription& d) { d.mipLevels = 10; },
       "A target with mip levels was refused: a picture of 256 by 64 has 9 levels down to 1 by 1, and 10 were asked "
       "for; ask for kWholeChain, or 9 or fewer.  This is a fault in the program."},
      {"flat volume", [](TextureDescription& d) { d.depth = 0; d.kernelWrites = 1; },
       "A volume of 256 by 64 by 0 was refused: a volume is a stored colour target of one sample and one layer that "
       "a kernel writes, at least one texel each way (Resources, TextureDescription::depth).  This is a fault in the "
       "program."},
      {"volume not for kernels", [](TextureDescription& d) { d.depth = 4; },
       "A volume of 256 by 64 by 4 was refused: a volume is a stored colour target of one sample and one layer that "
       "a kernel writes, at least one texel each way (Resources, TextureDescription::depth).  This is a fault in the "
       "program."},
      {"volume of too many levels", [](TextureDescription& d) { d.width = d.height = d.depth = 64; d.kernelWrites = 1; d.mipLevels = 8; },
       "A volume of 8 mip levels was refused: its whole chain is 7.  This is a fault in the program."},
  };
  // forget() is called before each case so that onlyRefusal() compares against this case's
  // sentence alone, and the description is rebuilt so one case's change never leaks into the next.
  for (const Case& c : cases) {
    forget();
    TextureDescription description = picture(256, 64, PixelFormat::RGBA16Float);
    c.change(description);
    // A refused request yields no target at all rather than a partial one.
    EXPECT_EQ(device_->createRenderTarget(description), nullptr) << c.what;
    EXPECT_EQ(onlyRefusal(), c.sentence) << c.what;
  }
}

// Only the counts the graphics do not offer are exercised; where 2, 4 and 8 are all offered, the
// loop checks nothing.
TEST_F(TargetsTest, SampleCountsTheGraphicsDoNotDrawAreRefused) {
  const VkSampleCountFlags offered = state().properties.limits.framebufferColorSampleCounts;
  for (std::uint32_t samples : {2u, 4u, 8u}) {
    // In Vulkan the bits for 2, 4 and 8 samples have the values 2, 4 and 8, so the count itself
    // serves as its mask in the offered flags.
    if ((offered & samples) != 0) continue;
    forget();
    TextureDescription description = picture(64, 64, PixelFormat::RGBA16Float);
    description.samples = samples;
    EXPECT_EQ(device_->createRenderTarget(description), nullptr);
    EXPECT_EQ(onlyRefusal(), device() + " cannot draw " + std::to_string(samples) +
                                 " samples a pixel into a RGBA16Float target (or one of mip levels was asked); the "
                                 "effect that asked shows without it.");
  }
}

// Unlike the "no width" case above, which is answered with a sentence, a zero width together with
// two mip levels gives no target and no refusal at all.
TEST_F(TargetsTest, ASizeOfNothingWithLevelsIsEmptyWithoutAWord) {
  TextureDescription description = picture(0, 64, PixelFormat::RGBA16Float);
  description.mipLevels = 2;
  EXPECT_EQ(device_->createRenderTarget(description), nullptr);
  EXPECT_TRUE(refusals().empty());
}

TEST_F(TargetsTest, EachKindOfTargetIsMadeWithItsFlagsAndLabel) {
  struct Case {
    const char* what;
    std::function<void(TextureDescription&)> change;
    std::string label;
    bool sampled, copyable, levelsMade;
    std::uint32_t levels, layers;
  };
  // Whether the device reads targets in place decides the readableInPlace expectation below,
  // together with format and sample count.
  const bool inPlace = device_->facts().localRead;
  // The labels number targets 1 to 9 in the order made, so the cases depend on this order and on
  // none being refused. The whole chain of 256 by 64 is 9 levels, and it is the only case that can
  // make levels. Depth is sampled only when read is set. Depth with stencil, tile-only and
  // four-sample targets are neither sampled nor copyable.
  const std::vector<Case> cases = {
      {"stored colour", [](TextureDescription&) {}, "target 1, 256 by 64 RGBA16Float", true, true, false, 1, 1},
      {"whole chain", [](TextureDescription& d) { d.mipLevels = kWholeChain; },
       "target 2, 256 by 64 RGBA16Float, 9 levels", true, true, true, 9, 1},
      {"depth", [](TextureDescription& d) { d.format = PixelFormat::Depth32Float; },
       "target 3, 256 by 64 Depth32Float", false, true, false, 1, 1},
      {"depth read", [](TextureDescription& d) { d.format = PixelFormat::Depth16Unorm; d.read = 1; },
       "target 4, 256 by 64 Depth16Unorm", true, true, false, 1, 1},
      {"depth and stencil", [](TextureDescription& d) { d.format = PixelFormat::Depth32FloatStencil8; },
       "target 5, 256 by 64 Depth32FloatStencil8", false, false, false, 1, 1},
      {"tiles only", [](TextureDescription& d) { d.tileOnly = 1; }, "target 6, 256 by 64 RGBA16Float", false, false,
       false, 1, 1},
      {"layers", [](TextureDescription& d) { d.layers = 6; }, "target 7, 256 by 64 RGBA16Float, 6 layers", true,
       true, false, 1, 6},
      {"samples", [](TextureDescription& d) { d.samples = 4; }, "target 8, 256 by 64 RGBA16Float, 4 samples", false,
       false, false, 1, 1},
      {"for kernels with none attached", [](TextureDescription& d) { d.kernelWrites = 1; },
       "target 9, 256 by 64 RGBA16Float", true, true, false, 1, 1},
  };
  for (const Case& c : cases) {
    TextureDescription description = picture(256, 64, PixelFormat::RGBA16Float);
    c.change(description);
    // A marker in the caller's bytes, checked after creation, shows that the target keeps those
    // bytes in its description.
    description.callerBytes[5] = 42;
    const std::shared_ptr<RenderTarget> target = device_->createRenderTarget(description);
    // When creation fails, the last refusal is printed to show why.
    ASSERT_TRUE(target) << c.what << ": " << (refusals().empty() ? "" : refusals().back());
    const PictureRecord& record = *targetPicture(*target);
    EXPECT_EQ(record.label, c.label) << c.what;
    EXPECT_EQ(record.isTarget, 1) << c.what;
    EXPECT_EQ(record.sampled != 0, c.sampled) << c.what;
    EXPECT_EQ(record.copyable != 0, c.copyable) << c.what;
    EXPECT_EQ(record.canMakeLevels != 0, c.levelsMade) << c.what;
    EXPECT_EQ(record.levels, c.levels) << c.what;
    EXPECT_EQ(record.layers, c.layers) << c.what;
    // Every new target starts in the undefined layout, whatever its kind.
    EXPECT_EQ(record.layout, std::uint32_t{VK_IMAGE_LAYOUT_UNDEFINED}) << c.what;
    EXPECT_EQ(target->description().callerBytes[5], 42) << c.what;
    // Both views are compared by address: they refer to the target's own description object, not
    // to a separate description of their own.
    EXPECT_EQ(&target->readView().description(), &target->description()) << c.what;
    EXPECT_EQ(&target->targetView().description(), &target->description()) << c.what;
    const bool colourOfOne = isColourFormat(description.format) && description.samples == 1;
    // Only a colour target of one sample is expected to be readable in place, and then only if the
    // device reports local reads.
    EXPECT_EQ(record.readableInPlace != 0, colourOfOne && inPlace) << c.what;
    // A view over the levels exists exactly when there is more than one level.
    EXPECT_EQ(record.levels > 1, record.levelsView != VK_NULL_HANDLE) << c.what;
  }
  // None of the nine requests above produced a refusal.
  EXPECT_TRUE(refusals().empty());
}

TEST_F(TargetsTest, AStencilTargetTakesTheDevicesStencilFormat) {
  // A request in Stencil8 is made in the stencil format chosen in the device state, with the
  // aspect derived from that format, and is not sampled.
  const std::shared_ptr<RenderTarget> target = device_->createRenderTarget(picture(32, 32, PixelFormat::Stencil8));
  ASSERT_TRUE(target);
  const PictureRecord& record = *targetPicture(*target);
  EXPECT_EQ(record.format, state().stencilFormat);
  EXPECT_EQ(record.aspect, vulkan::detail::stencilFormatAspect(state().stencilFormat));
  EXPECT_FALSE(record.sampled);
}

TEST_F(TargetsTest, TargetsMadeWithoutAWholeLayerCountHaveOne) {
  TextureDescription description = picture(16, 16, PixelFormat::RGBA8Unorm);
  description.layers = 0;
  // makeTarget takes the layer count separately, so the picture gets one layer while the
  // description keeps the 0 it was given; createRenderTarget refuses 0 layers, as the first test
  // shows.
  const std::shared_ptr<RenderTarget> target = device_->makeTarget(description, 1);
  ASSERT_TRUE(target);
  EXPECT_EQ(targetPicture(*target)->layers, 1u);
  EXPECT_EQ(target->description().layers, 0u);
}

TEST_F(TargetsTest, ATargetHoldsWhatIsWrittenIntoIt) {
  const std::shared_ptr<RenderTarget> target = device_->createRenderTarget(picture(8, 4, PixelFormat::RGBA8Unorm));
  ASSERT_TRUE(target);
  // Level 0 is read at 4 bytes a texel: 8 by 4 texels give 128 bytes, every one expected to be
  // 255.
  const std::vector<std::byte> texels = readLevel(*targetPicture(*target), 0, 4, 1.0f);
  EXPECT_EQ(texels, std::vector<std::byte>(8 * 4 * 4, std::byte{255}));
}

// 64 on each side halves to 1 in 7 levels (64, 32, 16, 8, 4, 2, 1). A volume starts in the general
// layout, where the other targets start undefined. At 8 bytes a RGBA16Float texel, level 0 is 64
// by 64 by 64 by 8 zero bytes and level 6, a single texel, is 8 zero bytes.
TEST_F(TargetsTest, AVolumeGetsItsWholeChainAndStartsAtZeroInEveryLevel) {
  TextureDescription description = picture(64, 64, PixelFormat::RGBA16Float);
  description.depth = 64;
  description.kernelWrites = 1;
  description.mipLevels = kWholeChain;
  const std::shared_ptr<RenderTarget> volume = device_->createRenderTarget(description);
  ASSERT_TRUE(volume) << (refusals().empty() ? "" : refusals().back());
  PictureRecord& record = *targetPicture(*volume);
  EXPECT_EQ(record.levels, 7u);
  EXPECT_EQ(record.label, "volume 1, 64 by 64 by 64 RGBA16Float, 7 levels");
  EXPECT_EQ(record.layout, std::uint32_t{VK_IMAGE_LAYOUT_GENERAL});
  EXPECT_NE(record.levelsView, VK_NULL_HANDLE);
  EXPECT_EQ(readLevel(record, 0, 8), std::vector<std::byte>(64 * 64 * 64 * 8));
  EXPECT_EQ(readLevel(record, 6, 8), std::vector<std::byte>(8));
}

TEST_F(TargetsTest, OneLevelViewsAreMadeOnceAndOnlyWhereTheyServe) {
  TextureDescription description = picture(64, 64, PixelFormat::RGBA16Float);
  description.mipLevels = 3;
  const std::shared_ptr<RenderTarget> target = device_->createRenderTarget(description);
  ASSERT_TRUE(target);
  PictureRecord& record = *targetPicture(*target);
  // Asking for level 0 returns the target's ordinary view rather than making another.
  EXPECT_EQ(vulkan::detail::makeLevelViews(record, 0), record.view);
  const VkImageView last = vulkan::detail::makeLevelViews(record, 2);
  EXPECT_NE(last, VK_NULL_HANDLE);
  // A second request for the same level returns the handle made the first time.
  EXPECT_EQ(vulkan::detail::makeLevelViews(record, 2), last);
  // A target of 3 levels has levels 0 to 2, so level 3 gets no view.
  EXPECT_EQ(vulkan::detail::makeLevelViews(record, 3), VK_NULL_HANDLE);
}

TEST_F(TargetsTest, APictureTooLargeForTheGraphicsIsRefusedNamingItsLimit) {
  // One texel past the largest side the graphics allow is enough to be refused.
  const std::uint32_t side = state().facts.maxImageSide;
  const std::shared_ptr<RenderTarget> target =
      device_->createRenderTarget(picture(side + 1, 16, PixelFormat::RGBA8Unorm));
  EXPECT_EQ(target, nullptr);
  const std::string sentence = onlyRefusal();
  // Only fixed pieces of the sentence are checked, because the device name and the limit it quotes
  // vary with the graphics; "target 1" holds because this is the first target made.
  EXPECT_NE(sentence.find(" cannot make a target 1, " + std::to_string(side + 1) +
                          " by 16 RGBA8Unorm for drawing into (at most "),
            std::string::npos)
      << sentence;
  EXPECT_NE(sentence.find(").  The effect that needed it cannot be drawn on these graphics."), std::string::npos);
}

}  // namespace
}  // namespace lum::testing
