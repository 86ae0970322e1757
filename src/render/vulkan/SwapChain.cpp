// The window's swap chain: what to ask of the surface, the making with its screen images, and the description.
#include "render/vulkan/SwapChain.h"

#include <algorithm>
#include <vector>

#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/PresenterImpl.h"
#include "render/vulkan/VulkanRecord.h"
#include "render/vulkan/WindowSurface.h"

namespace lum::vulkan::detail {
namespace {

constexpr VkFormat kScreenFormat = VK_FORMAT_B8G8R8A8_UNORM;
constexpr VkColorSpaceKHR kScreenColourSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;

bool offersHdr(const VkSurfaceFormatKHR& entry) {
  const bool tenBits = entry.format == VK_FORMAT_A2B10G10R10_UNORM_PACK32 ||
                       entry.format == VK_FORMAT_A2R10G10B10_UNORM_PACK32;
  return (tenBits && entry.colorSpace == VK_COLOR_SPACE_HDR10_ST2084_EXT) ||
         (entry.format == VK_FORMAT_R16G16B16A16_SFLOAT &&
          entry.colorSpace == VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT);
}

// Uses the two-call pattern of Vulkan's enumerators: first ask for the count, then fill a vector
// of that size. The second call may report fewer items than the first, so the vector is cut down
// to the smaller of the two counts. Any result code from `ask` is not looked at.
template <typename Item, typename Ask>
std::vector<Item> listOf(Ask ask) {
  std::uint32_t count = 0;
  ask(&count, nullptr);
  std::vector<Item> items(count);
  ask(&count, items.data());
  items.resize(std::min<std::size_t>(count, items.size()));
  return items;
}

// The swap chain is only ever made in kScreenFormat, so any other value is described only in
// general terms.
std::string formatWords(std::uint32_t format) {
  return format == kScreenFormat ? "8-bit BGRA (B8G8R8A8_UNORM)" : "another format";
}

std::string presentModeWords(std::uint32_t mode) {
  switch (mode) {
    case VK_PRESENT_MODE_IMMEDIATE_KHR: return "IMMEDIATE (unpaced, may tear)";
    case VK_PRESENT_MODE_MAILBOX_KHR: return "MAILBOX (unpaced, the newest frame shown, no tearing)";
    case VK_PRESENT_MODE_FIFO_KHR: return "FIFO (each frame waits for the display)";
    case VK_PRESENT_MODE_FIFO_RELAXED_KHR: return "FIFO_RELAXED";
    default: return "another present mode";
  }
}

}  // namespace

// Scans every entry, even after a match is found, because hdrOffered must look at all of them. HDR
// only feeds the screen description; it never changes the format chosen.
FormatChoice chooseSurfaceFormat(std::span<const VkSurfaceFormatKHR> formats) {
  FormatChoice choice;
  for (const VkSurfaceFormatKHR& entry : formats) {
    choice.hdrOffered = choice.hdrOffered || offersHdr(entry);
    choice.found = choice.found || (entry.format == kScreenFormat && entry.colorSpace == kScreenColourSpace);
  }
  // A single undefined entry means the surface takes whatever format the swap chain brings.
  if (formats.size() == 1 && formats[0].format == VK_FORMAT_UNDEFINED) choice.found = true;
  return choice;
}

// Example: unpaced with modes {FIFO, IMMEDIATE} gives IMMEDIATE; unpaced with {FIFO, MAILBOX,
// IMMEDIATE} gives MAILBOX; not unpaced always gives FIFO, which every surface is required to
// offer.
VkPresentModeKHR choosePresentMode(bool unpaced, std::span<const VkPresentModeKHR> modes) {
  if (!unpaced || modes.empty()) return VK_PRESENT_MODE_FIFO_KHR;
  const auto offered = [&](VkPresentModeKHR mode) { return std::find(modes.begin(), modes.end(), mode) != modes.end(); };
  if (offered(VK_PRESENT_MODE_MAILBOX_KHR)) return VK_PRESENT_MODE_MAILBOX_KHR;
  if (offered(VK_PRESENT_MODE_IMMEDIATE_KHR)) return VK_PRESENT_MODE_IMMEDIATE_KHR;
  return VK_PRESENT_MODE_FIFO_KHR;
}

// A maxImageCount of 0 means the surface sets no upper limit. Example: min 2, max 0 gives 3; min
// 3, max 3 gives 3; min 0, max 0 gives 1.
std::uint32_t chooseImageCount(const VkSurfaceCapabilitiesKHR& capabilities) {
  std::uint32_t count = capabilities.minImageCount + 1;
  if (capabilities.maxImageCount != 0 && capabilities.maxImageCount < count) count = capabilities.maxImageCount;
  return std::max<std::uint32_t>(count, 1);
}

// Example: when the surface leaves the size to the swap chain, a window of 3000 by 800 with a
// maximum extent of 2560 by 1440 gives 2560 by 800.
VkExtent2D chooseExtent(const VkSurfaceCapabilitiesKHR& capabilities, PixelSize window) {
  if (capabilities.currentExtent.width != 0xFFFFFFFFu) return capabilities.currentExtent;
  if (window.empty()) return {0, 0};
  return {std::clamp(window.width, capabilities.minImageExtent.width, capabilities.maxImageExtent.width),
          std::clamp(window.height, capabilities.minImageExtent.height, capabilities.maxImageExtent.height)};
}

// The mask keeps the result to the low eight usage bits. Colour attachment is added apart from
// this result when the swap chain is made, so it is never asked for through here.
std::uint8_t grantedUsage(std::uint8_t asked, VkImageUsageFlags offered) {
  return static_cast<std::uint8_t>(asked & offered & 0xFFu);
}

// Identity is preferred so that pictures are drawn unrotated; otherwise the surface's current
// transform is passed through unchanged.
VkSurfaceTransformFlagBitsKHR chooseTransform(const VkSurfaceCapabilitiesKHR& capabilities) {
  if (capabilities.supportedTransforms & VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR) {
    return VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
  }
  return capabilities.currentTransform;
}

// Takes the first bit the surface supports, in this order. If none of the four is supported, it
// falls back to opaque.
VkCompositeAlphaFlagBitsKHR chooseCompositeAlpha(const VkSurfaceCapabilitiesKHR& capabilities) {
  for (VkCompositeAlphaFlagBitsKHR alpha :
       {VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR,
        VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR, VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR}) {
    if (capabilities.supportedCompositeAlpha & alpha) return alpha;
  }
  return VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
}

std::string screenImageName(std::uint32_t index, std::uint32_t count, VkExtent2D extent) {
  return "screen image " + std::to_string(index + 1) + " of " + std::to_string(count) + ", " +
         std::to_string(extent.width) + " by " + std::to_string(extent.height) + " BGRA8Unorm";
}

std::string describeScreen(const ScreenFacts& facts) {
  std::string text = facts.deviceName + ", " + facts.windowDescription + ": " + std::to_string(facts.width) + " by " +
                     std::to_string(facts.height) + ", " + formatWords(facts.format) + " in " +
                     (facts.colourSpace == kScreenColourSpace ? "sRGB, SDR" : "another colour space");
  if (facts.hdrOffered) text += " (the screen offers HDR, not used yet)";
  text += ", " + presentModeWords(facts.presentMode) + ", " + std::to_string(facts.imageCount) + " screen images, " +
          std::to_string(facts.framesInFlight) + " frames in flight";
  if (facts.waitsForDisplay) text += ", each begun when the display has shown the picture before last";
  return text;
}

// Waits for all frames before anything else, because the old screen images and their semaphores
// are about to be replaced. madeFor_ records the window size this swap chain was made for.
bool PresenterImpl::makeSwapChain(std::string& why) {
  finishFrames();
  outOfDate_ = false;
  madeFor_ = window_->pixelSize();
  const VkPhysicalDevice physical = context_->physicalDevice;
  const VkSurfaceKHR surface = context_->surface;

  VkSurfaceCapabilitiesKHR capabilities{};
  if (!context_->checkResult(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical, surface, &capabilities),
                             "Asking the window what it can show")) {
    why = "the window would not say what it can show";
    return false;
  }
  const VkExtent2D extent = chooseExtent(capabilities, madeFor_);
  // A window with a zero side (for example, a minimised one) is not an error. It returns true with
  // no swap chain and outOfDate_ set, so that making is tried again later.
  if (extent.width == 0 || extent.height == 0) {
    swapChainMade_ = false;
    outOfDate_ = true;
    return true;
  }

  const auto formats = listOf<VkSurfaceFormatKHR>([&](std::uint32_t* count, VkSurfaceFormatKHR* items) {
    vkGetPhysicalDeviceSurfaceFormatsKHR(physical, surface, count, items);
  });
  const FormatChoice format = chooseSurfaceFormat(formats);
  // Only an exact match of B8G8R8A8_UNORM in sRGB is accepted, or a surface that takes any format;
  // if neither, nothing is made and `why` says so.
  if (!format.found) {
    why = facts_.windowDescription +
          " offers no 8-bit BGRA format in sRGB to draw into, which this program needs; updating the graphics driver "
          "is the remedy";
    return false;
  }
  const auto modes = listOf<VkPresentModeKHR>([&](std::uint32_t* count, VkPresentModeKHR* items) {
    vkGetPhysicalDeviceSurfacePresentModesKHR(physical, surface, count, items);
  });
  const VkPresentModeKHR mode = choosePresentMode(options_.unpaced, modes);
  const std::uint8_t usage = grantedUsage(options_.screenUsage, capabilities.supportedUsageFlags);

  auto info = vkRecord<VkSwapchainCreateInfoKHR>(VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR);
  info.surface = surface;
  info.minImageCount = chooseImageCount(capabilities);
  info.imageFormat = kScreenFormat;
  info.imageColorSpace = kScreenColourSpace;
  info.imageExtent = extent;
  info.imageArrayLayers = 1;
  // Colour attachment is always set because the output pass draws into these images; the extra
  // bits are only those the surface granted.
  info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | usage;
  info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.preTransform = chooseTransform(capabilities);
  info.compositeAlpha = chooseCompositeAlpha(capabilities);
  info.presentMode = mode;
  info.clipped = VK_TRUE;
  // Passing the current swap chain as oldSwapchain retires it whether or not the new one is made.
  // That is why it is dropped straight after the call, before `created` is checked.
  info.oldSwapchain = swapChain_;
  VkSwapchainKHR made = VK_NULL_HANDLE;
  const VkResult created = vkCreateSwapchainKHR(context_->device, &info, nullptr, &made);
  dropSwapChain();
  swapChainMade_ = false;
  if (!context_->checkResult(created, "Making the window's swap chain")) {
    why = std::string{"the swap chain was refused ("} + resultName(created) + ")";
    return false;
  }
  swapChain_ = made;
  extent_ = extent;
  context_->nameObject(VK_OBJECT_TYPE_SWAPCHAIN_KHR, reinterpret_cast<std::uint64_t>(made), "the window's swap chain");

  std::uint32_t count = 0;
  // The same count-then-fill enumeration as listOf, except that here the second call's result is
  // checked.
  vkGetSwapchainImagesKHR(context_->device, made, &count, nullptr);
  std::vector<VkImage> images(count);
  if (!context_->checkResult(vkGetSwapchainImagesKHR(context_->device, made, &count, images.data()),
                             "Asking the swap chain for its images")) {
    why = "the swap chain would not give its images";
    return false;
  }
  images.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // The record wraps an image the swap chain owns, so ownsImage is 0 and releasing the target
    // destroys only the view. Its layout starts as undefined until the first frame moves it.
    auto picture = makePicture(*context_, describePicture(extent.width, extent.height, PixelFormat::BGRA8Unorm));
    picture->image = images[i];
    picture->ownsImage = 0;
    picture->format = kScreenFormat;
    picture->aspect = VK_IMAGE_ASPECT_COLOR_BIT;
    picture->isTarget = 1;
    // The image can be copied from only when the surface granted transfer-source usage for this
    // swap chain.
    picture->copyable = (usage & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) != 0;
    picture->label = screenImageName(i, count, extent);
    picture->layout = VK_IMAGE_LAYOUT_UNDEFINED;

    auto view = vkRecord<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
    view.image = images[i];
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = kScreenFormat;
    view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    // On failure, the view is reset to null before the record is destroyed, so that destroyPicture
    // does not act on a handle that was never made.
    if (!context_->checkResult(vkCreateImageView(context_->device, &view, nullptr, &picture->view),
                               "Making a view of a screen image")) {
      picture->view = VK_NULL_HANDLE;
      destroyPicture(*picture);
      why = "a screen image's view could not be made";
      return false;
    }
    context_->nameObject(VK_OBJECT_TYPE_IMAGE, reinterpret_cast<std::uint64_t>(images[i]), picture->label);
    ScreenImage image;
    // The raw record pointer is taken before ownership moves into the render target, which then
    // keeps the record alive.
    image.picture = picture.get();
    image.target = wrapTarget(std::move(picture));
    if (!makeSemaphore(image.renderDone, "Making a screen image's semaphore")) {
      why = "a semaphore could not be made";
      return false;
    }
    screenImages_.push_back(std::move(image));
  }

  // The facts are filled in only after every image is made, so describeScreen never reports a swap
  // chain that was half made.
  facts_.format = kScreenFormat;
  facts_.colourSpace = kScreenColourSpace;
  facts_.presentMode = mode;
  facts_.imageCount = static_cast<std::uint32_t>(screenImages_.size());
  facts_.width = extent.width;
  facts_.height = extent.height;
  facts_.screenUsage = usage;
  facts_.hdrOffered = format.hdrOffered;
  pacing_.swapChainMade();
  refreshPacingFacts();
  swapChainMade_ = true;
  return true;
}

}  // namespace lum::vulkan::detail
