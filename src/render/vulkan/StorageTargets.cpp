/*
 * Builds the pictures compute kernels write, either with one level or with mip levels. A pixel
 * format is first mapped to a Vulkan format, and the device's optimal-tiling features for it are
 * checked. Only then is a device-local image made with the storage usage. makeMippedStorageTarget
 * checks the asked level count, then passes the result to makeStorageTarget. kernelsWrite runs the
 * same two format checks without making anything, so a caller can ask ahead of time whether a
 * target would be refused for its format.
 */
#include "render/vulkan/StorageTargets.h"

#include <string>

#include "render/vulkan/ComputeDeviceShared.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {
namespace {

// Sampled, storage, colour attachment, transfer destination and storage write without a format.
constexpr VkFormatFeatureFlags2 kStorageFeatures = 0x100008083ull;
// The usage every storage target's image is made with, whatever its level count.
constexpr VkImageUsageFlags kStorageImageUsage = 0x1F;

}  // namespace

// Chains VkFormatProperties3 behind VkFormatProperties2 through pNext, because the 64-bit feature
// flags (among them storage write without a format) are reported only there. Every bit of
// kStorageFeatures must be present; having some of them is not enough.
bool formatServes(DeviceState& device, std::uint32_t format) {
  auto three = vkRecord<VkFormatProperties3>(VK_STRUCTURE_TYPE_FORMAT_PROPERTIES_3);
  auto properties = vkRecord<VkFormatProperties2>(VK_STRUCTURE_TYPE_FORMAT_PROPERTIES_2);
  properties.pNext = &three;
  vkGetPhysicalDeviceFormatProperties2(device.physicalDevice, static_cast<VkFormat>(format), &properties);
  return (three.optimalTilingFeatures & kStorageFeatures) == kStorageFeatures;
}

// The && stops at VK_FORMAT_UNDEFINED, so the device is never queried for a format that has no
// mapping.
bool kernelsWrite(DeviceState& device, PixelFormat format) {
  const std::uint32_t vulkanFormat = storageFormat(format);
  return vulkanFormat != VK_FORMAT_UNDEFINED && formatServes(device, vulkanFormat);
}

// Only the thirteen formats listed map to a Vulkan format; every other PixelFormat (compressed,
// depth, stencil) falls to the default and is refused by both callers.
std::uint32_t storageFormat(PixelFormat format) {
  switch (format) {
    case PixelFormat::RGBA16Float: return VK_FORMAT_R16G16B16A16_SFLOAT;
    case PixelFormat::BGRA8Unorm: return VK_FORMAT_B8G8R8A8_UNORM;
    case PixelFormat::R8Unorm: return VK_FORMAT_R8_UNORM;
    case PixelFormat::RGBA32Float: return VK_FORMAT_R32G32B32A32_SFLOAT;
    case PixelFormat::R16Float: return VK_FORMAT_R16_SFLOAT;
    case PixelFormat::R32Float: return VK_FORMAT_R32_SFLOAT;
    case PixelFormat::RGBA8sRGB: return VK_FORMAT_R8G8B8A8_SRGB;
    case PixelFormat::R16Uint: return VK_FORMAT_R16_UINT;
    case PixelFormat::RG16Float: return VK_FORMAT_R16G16_SFLOAT;
    case PixelFormat::RGBA8Unorm: return VK_FORMAT_R8G8B8A8_UNORM;
    case PixelFormat::R32Uint: return VK_FORMAT_R32_UINT;
    case PixelFormat::R8Uint: return VK_FORMAT_R8_UINT;
    case PixelFormat::RGB10A2Unorm: return VK_FORMAT_A2B10G10R10_UNORM_PACK32;
    default: return VK_FORMAT_UNDEFINED;
  }
}

std::shared_ptr<RenderTarget> makeStorageTarget(ComputeShared& shared, const TextureDescription& description,
                                                std::uint32_t levels) {
  DeviceState& device = shared.device;
  // A zero side or a lost device returns empty without a refusal message; the later checks each
  // report why they refused.
  if (description.width == 0 || description.height == 0 || device.lost.load()) return nullptr;
  if (description.tileOnly != 0) {
    device.refuse("A target kernels write was asked to live only in the tiles; a kernel reads and writes its target "
                  "in place, so it must be stored.  This is a fault in the program.");
    return nullptr;
  }
  const std::string formatName(pixelFormatName(description.format));
  const std::uint32_t format = storageFormat(description.format);
  if (format == VK_FORMAT_UNDEFINED) {
    device.refuse("A target kernels write was asked for in " + formatName +
                  ", which no kernel writes (a compressed, depth or stencil format).  This is a fault in the program.");
    return nullptr;
  }
  if (!formatServes(device, format)) {
    device.refuse(device.facts.deviceName + " cannot write a picture in " + formatName +
                  " from a kernel (its format's storage features), so the target was refused.  The effect that "
                  "needed it cannot run its kernels on these graphics as written: a format these graphics write "
                  "(RGBA16Float, RGBA32Float, R32Float are written by every one we test) is the remedy.");
    return nullptr;
  }
  // The picture record is filled in before makeImage reads it, so every field set below shapes the
  // image that gets made.
  auto picture = makePicture(device, description);
  picture->format = format;
  picture->aspect = VK_IMAGE_ASPECT_COLOR_BIT;
  picture->levels = levels;
  picture->isTarget = 1;
  picture->sampled = 1;
  picture->copyable = 1;
  // The counter goes up before levels are checked and before the image is made, so a target
  // refused after this point still uses up a number.
  picture->label = "storage target " + std::to_string(++shared.storageCount) + ", " +
                   std::to_string(description.width) + " by " + std::to_string(description.height) + " " + formatName;
  // A picture with one level skips the levels check, and canMakeLevels stays unset on it.
  if (levels >= 2) {
    picture->label += ", " + std::to_string(levels) + " levels";
    const std::string reason = levelsRefusal(device, format, picture->label);
    if (!reason.empty()) {
      device.refuse("A target kernels write, with mip levels, was refused: " + reason + ".");
      return nullptr;
    }
    picture->canMakeLevels = 1;
  }
  // If the image cannot be made, the record is destroyed here, because nothing has taken ownership
  // of it yet.
  if (!makeImage(device, *picture, kStorageImageUsage, MemoryKind::DeviceLocal)) {
    destroyPicture(*picture);
    return nullptr;
  }
  return wrapTarget(std::move(picture));
}

std::shared_ptr<RenderTarget> makeMippedStorageTarget(ComputeShared& shared, const TextureDescription& description,
                                                      std::uint32_t asked) {
  std::string why;
  // A result of 0 means the asked count was refused, and `why` holds the reason; any other result
  // is the checked count passed on as `levels`.
  const std::uint32_t levels = checkLevels(description.width, description.height, asked, why);
  if (levels == 0) {
    shared.device.refuse("A target kernels write, with mip levels, was refused: " + why +
                         ".  This is a fault in the program.");
    return nullptr;
  }
  return makeStorageTarget(shared, description, levels);
}

}  // namespace lum::vulkan::detail
