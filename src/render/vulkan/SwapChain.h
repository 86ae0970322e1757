#pragma once
// The swap chain's choices, each from what the surface offers: format and colour space, present mode, image
// count, extent, usage, transform and composite alpha; the names of the screen images; and the one-line
// description of what the screen shows. The making itself is the presenter's (SwapChain.cpp).
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <vulkan/vulkan.h>

#include "render/Geometry.h"
#include "render/Resources.h"

namespace lum::vulkan {

struct ScreenFacts;

namespace detail {

struct PictureRecord;

// One image of the swap chain, wrapped as a render target the output pass draws into.
struct ScreenImage {
  // Its picture record does not own the image: releasing the target destroys only the view.
  std::shared_ptr<RenderTarget> target;
  PictureRecord* picture = nullptr;
  // Signalled by the frame that draws into the image, waited on by its presentation.
  VkSemaphore renderDone = VK_NULL_HANDLE;
  // Handed to the display at least once, so its layout is PRESENT_SRC rather than undefined.
  bool presentedBefore = false;
};

struct FormatChoice {
  // An 8-bit BGRA format in sRGB was offered (or the surface takes any format).
  bool found = false;
  bool hdrOffered = false;
};

FormatChoice chooseSurfaceFormat(std::span<const VkSurfaceFormatKHR> formats);
// FIFO unless `unpaced`: then MAILBOX, else IMMEDIATE, else FIFO; never FIFO relaxed.
VkPresentModeKHR choosePresentMode(bool unpaced, std::span<const VkPresentModeKHR> modes);
// One more than the minimum, lowered to a maximum the surface sets; at least 1.
std::uint32_t chooseImageCount(const VkSurfaceCapabilitiesKHR& capabilities);
// The surface's current extent, or, where the surface takes its size from the swap chain, the window's size
// clamped to the surface's limits (0 by 0 for a window with a zero side).
VkExtent2D chooseExtent(const VkSurfaceCapabilitiesKHR& capabilities, PixelSize window);
// Those of the asked extra usage bits the surface offers.
std::uint8_t grantedUsage(std::uint8_t asked, VkImageUsageFlags offered);
VkSurfaceTransformFlagBitsKHR chooseTransform(const VkSurfaceCapabilitiesKHR& capabilities);
VkCompositeAlphaFlagBitsKHR chooseCompositeAlpha(const VkSurfaceCapabilitiesKHR& capabilities);

// "screen image 2 of 3, 1920 by 1080 BGRA8Unorm"
std::string screenImageName(std::uint32_t index, std::uint32_t count, VkExtent2D extent);
std::string describeScreen(const ScreenFacts& facts);

}  // namespace detail
}  // namespace lum::vulkan
