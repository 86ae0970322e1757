// The swap chain's choices from what a surface offers, and the one-line description of the screen.
#include <gtest/gtest.h>

#include <vector>

#include "render/vulkan/Presenter.h"
#include "render/vulkan/SwapChain.h"

namespace lum::vulkan::detail {
namespace {

// Surface capabilities with the given current extent and image counts, limits of 64 × 48 to 4096 ×
// 2160, and every other field zero.
VkSurfaceCapabilitiesKHR capabilities(VkExtent2D current, std::uint32_t minImages, std::uint32_t maxImages) {
  VkSurfaceCapabilitiesKHR c{};
  c.currentExtent = current;
  c.minImageExtent = {64, 48};
  c.maxImageExtent = {4096, 2160};
  c.minImageCount = minImages;
  c.maxImageCount = maxImages;
  return c;
}

TEST(SwapChainFormat, OnlyEightBitBgraInSrgbIsTaken) {
  struct Case {
    std::vector<VkSurfaceFormatKHR> formats;
    bool found;
    bool hdr;
  };
  // Only B8G8R8A8_UNORM in SRGB_NONLINEAR is found; a lone UNDEFINED entry counts as found, but
  // not alongside other entries. HDR counts as offered for a 10-bit format in HDR10 or 16-bit
  // float in extended linear sRGB, not for 16-bit float in HDR10.
  const std::vector<Case> cases{
      {{{VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}}, true, false},
      {{{VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}}, false, false},
      {{{VK_FORMAT_UNDEFINED, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}}, true, false},
      {{{VK_FORMAT_UNDEFINED, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR},
        {VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}},
       false,
       false},
      {{{VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT}}, false, false},
      {{{VK_FORMAT_A2B10G10R10_UNORM_PACK32, VK_COLOR_SPACE_HDR10_ST2084_EXT},
        {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}},
       true,
       true},
      {{{VK_FORMAT_A2R10G10B10_UNORM_PACK32, VK_COLOR_SPACE_HDR10_ST2084_EXT}}, false, true},
      {{{VK_FORMAT_R16G16B16A16_SFLOAT, VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT}}, false, true},
      {{{VK_FORMAT_R16G16B16A16_SFLOAT, VK_COLOR_SPACE_HDR10_ST2084_EXT}}, false, false},
      {{}, false, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const FormatChoice choice = chooseSurfaceFormat(cases[i].formats);
    EXPECT_EQ(choice.found, cases[i].found);
    EXPECT_EQ(choice.hdrOffered, cases[i].hdr);
  }
}

TEST(SwapChainPresentMode, FifoUnlessUnpacedThenMailboxBeforeImmediate) {
  struct Case {
    bool unpaced;
    std::vector<VkPresentModeKHR> modes;
    VkPresentModeKHR chosen;
  };
  // Paced, FIFO is taken whatever else is offered; unpaced, MAILBOX comes before IMMEDIATE, and
  // FIFO is the fallback even when it is not listed. FIFO_RELAXED is never taken.
  const std::vector<Case> cases{
      {false, {VK_PRESENT_MODE_MAILBOX_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR}, VK_PRESENT_MODE_FIFO_KHR},
      {true, {VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR}, VK_PRESENT_MODE_IMMEDIATE_KHR},
      {true, {VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_MAILBOX_KHR}, VK_PRESENT_MODE_MAILBOX_KHR},
      {true, {VK_PRESENT_MODE_FIFO_RELAXED_KHR, VK_PRESENT_MODE_FIFO_KHR}, VK_PRESENT_MODE_FIFO_KHR},
      {true, {}, VK_PRESENT_MODE_FIFO_KHR},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(choosePresentMode(cases[i].unpaced, cases[i].modes), cases[i].chosen);
  }
}

TEST(SwapChainImageCount, OneAboveTheMinimumWithinTheMaximum) {
  // One above the minimum, capped by a nonzero maximum: (2, 2) gives 2, (2, no maximum) gives 3,
  // (3, 8) gives 4, and (0, 0) gives 1.
  EXPECT_EQ(chooseImageCount(capabilities({800, 600}, 2, 2)), 2u);
  EXPECT_EQ(chooseImageCount(capabilities({800, 600}, 2, 0)), 3u);
  EXPECT_EQ(chooseImageCount(capabilities({800, 600}, 3, 8)), 4u);
  EXPECT_EQ(chooseImageCount(capabilities({800, 600}, 0, 0)), 1u);
}

TEST(SwapChainExtent, TheSurfaceSizeOrTheWindowClamped) {
  EXPECT_EQ(chooseExtent(capabilities({800, 600}, 2, 0), {1024, 768}).width, 800u);
  // A current extent of 0xFFFFFFFF in both dimensions leaves the size to the window, clamped to
  // the limits: 8000 × 20 becomes 4096 × 48.
  const VkExtent2D fromWindow = chooseExtent(capabilities({0xFFFFFFFFu, 0xFFFFFFFFu}, 2, 0), {1024, 768});
  EXPECT_EQ(fromWindow.width, 1024u);
  EXPECT_EQ(fromWindow.height, 768u);
  const VkExtent2D clamped = chooseExtent(capabilities({0xFFFFFFFFu, 0xFFFFFFFFu}, 2, 0), {8000, 20});
  EXPECT_EQ(clamped.width, 4096u);
  EXPECT_EQ(clamped.height, 48u);
  // A window with a zero dimension gives 0 × 0 rather than being raised to the 64 × 48 minimum; a
  // current extent of 0 × 0 is taken as it stands.
  const VkExtent2D minimised = chooseExtent(capabilities({0xFFFFFFFFu, 0xFFFFFFFFu}, 2, 0), {0, 768});
  EXPECT_EQ(minimised.width, 0u);
  EXPECT_EQ(minimised.height, 0u);
  EXPECT_EQ(chooseExtent(capabilities({0, 0}, 2, 0), {1024, 768}).width, 0u);
}

TEST(SwapChainUsage, OnlyOfferedBitsAreGranted) {
  // Grants only the bits found in both masks: here TRANSFER_SRC, then STORAGE, then nothing.
  EXPECT_EQ(grantedUsage(VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                         VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT),
            VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
  EXPECT_EQ(grantedUsage(VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_STORAGE_BIT,
                         VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_STORAGE_BIT),
            VK_IMAGE_USAGE_STORAGE_BIT);
  EXPECT_EQ(grantedUsage(0, 0xFFFFFFFFu), 0u);
}

TEST(SwapChainTransformAndAlpha, IdentityAndOpaqueFirst) {
  VkSurfaceCapabilitiesKHR c = capabilities({800, 600}, 2, 0);
  c.supportedTransforms = VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR | VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
  c.currentTransform = VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR;
  // Identity is taken when offered, even when the current transform is a rotation; otherwise the
  // current transform is kept.
  EXPECT_EQ(chooseTransform(c), VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR);
  c.supportedTransforms = VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR;
  EXPECT_EQ(chooseTransform(c), VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR);

  c.supportedCompositeAlpha = VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR | VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
  // Without OPAQUE, INHERIT is taken over POST_MULTIPLIED; when nothing is offered the answer is
  // still OPAQUE.
  EXPECT_EQ(chooseCompositeAlpha(c), VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR);
  c.supportedCompositeAlpha = 0;
  EXPECT_EQ(chooseCompositeAlpha(c), VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR);
}

TEST(SwapChainNames, ScreenImagesCountFromOne) {
  // The index counts from zero, so index 1 is named image 2.
  EXPECT_EQ(screenImageName(1, 3, {1920, 1080}), "screen image 2 of 3, 1920 by 1080 BGRA8Unorm");
}

TEST(ScreenDescription, ReadsWordForWord) {
  ScreenFacts facts;
  facts.deviceName = "X";
  facts.windowDescription = "W";
  facts.format = VK_FORMAT_B8G8R8A8_UNORM;
  facts.presentMode = VK_PRESENT_MODE_FIFO_KHR;
  facts.imageCount = 3;
  facts.width = 2560;
  facts.height = 1440;
  facts.framesInFlight = 2;
  facts.waitsForDisplay = true;
  // The closing clause about the picture before last appears only while waitsForDisplay is set;
  // with 2 frames in flight it reads "before last".
  EXPECT_EQ(describeScreen(facts),
            "X, W: 2560 by 1440, 8-bit BGRA (B8G8R8A8_UNORM) in sRGB, SDR, FIFO (each frame waits for the display), 3 "
            "screen images, 2 frames in flight, each begun when the display has shown the picture before last");

  facts.hdrOffered = true;
  facts.waitsForDisplay = false;
  facts.presentMode = VK_PRESENT_MODE_MAILBOX_KHR;
  // Colour space 7 is not SRGB_NONLINEAR, so it reads as another colour space, with the HDR note
  // added because hdrOffered is set.
  facts.colourSpace = 7;
  EXPECT_EQ(describeScreen(facts),
            "X, W: 2560 by 1440, 8-bit BGRA (B8G8R8A8_UNORM) in another colour space (the screen offers HDR, not used "
            "yet), MAILBOX (unpaced, the newest frame shown, no tearing), 3 screen images, 2 frames in flight");
}

TEST(ScreenDescription, NamesEveryPresentMode) {
  ScreenFacts facts;
  // The unlisted value checks the fallback name.
  const std::vector<std::pair<std::uint32_t, std::string>> modes{
      {0, "IMMEDIATE (unpaced, may tear)"},
      {3, "FIFO_RELAXED"},
      {1000111000, "another present mode"},
  };
  for (const auto& [mode, words] : modes) {
    facts.presentMode = mode;
    EXPECT_NE(describeScreen(facts).find(", " + words + ", "), std::string::npos) << words;
  }
}

TEST(ScreenDescription, BeforeAnySwapChain) {
  ScreenFacts facts;
  facts.deviceName = "X";
  facts.windowDescription = "W";
  facts.framesInFlight = 2;
  // Default facts read as 0 by 0 with another format and FIFO, without the wait clause, since
  // waitsForDisplay is not set.
  EXPECT_EQ(describeScreen(facts),
            "X, W: 0 by 0, another format in sRGB, SDR, FIFO (each frame waits for the display), 0 screen images, 2 "
            "frames in flight");
}

}  // namespace
}  // namespace lum::vulkan::detail
