// Render targets: flat targets of one level or several, multisampled, depth, stencil, layered and tile-only
// targets, targets kernels write, and volumes.
#include <algorithm>
#include <string>

#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/VulkanDeviceImpl.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {
namespace {

// Gives, for example, "640 by 480 " followed by the format's name.
std::string describe(const TextureDescription& d) {
  return std::to_string(d.width) + " by " + std::to_string(d.height) + " " + std::string{pixelFormatName(d.format)};
}

// Zero samples, and any count but these four, is refused.
bool validSampleCount(std::uint32_t samples) { return samples == 1 || samples == 2 || samples == 4 || samples == 8; }

// Asks whether a 2D optimally tiled image of this format and usage can be made; any error result
// counts as not fitting, and only width and height are compared.
bool imageFits(DeviceState& state, VkFormat format, VkImageUsageFlags usage, const TextureDescription& d) {
  VkImageFormatProperties limits{};
  const VkResult result = vkGetPhysicalDeviceImageFormatProperties(state.physicalDevice, format, VK_IMAGE_TYPE_2D,
                                                                   VK_IMAGE_TILING_OPTIMAL, usage, 0, &limits);
  return result == VK_SUCCESS && limits.maxExtent.width >= d.width && limits.maxExtent.height >= d.height;
}

VkFormatFeatureFlags2 optimalFeatures(DeviceState& state, VkFormat format) {
  // The format properties 3 record is chained to get the 64-bit feature flags; only the
  // optimal-tiling features are returned.
  auto properties3 = vkRecord<VkFormatProperties3>(VK_STRUCTURE_TYPE_FORMAT_PROPERTIES_3);
  auto properties = vkRecord<VkFormatProperties2>(VK_STRUCTURE_TYPE_FORMAT_PROPERTIES_2);
  properties.pNext = &properties3;
  vkGetPhysicalDeviceFormatProperties2(state.physicalDevice, format, &properties);
  return properties3.optimalTilingFeatures;
}

void recordVolumeClear(VkCommandBuffer commands, const PictureRecord& picture) {
  // All mip levels of the volume's single layer.
  const VkImageSubresourceRange everything{VK_IMAGE_ASPECT_COLOR_BIT, 0, picture.levels, 0, 1};
  auto barrier = vkRecord<VkImageMemoryBarrier2>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2);
  barrier.dstStageMask = VK_PIPELINE_STAGE_2_CLEAR_BIT;
  barrier.dstAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
  // From the undefined layout, so the image's earlier contents are discarded; no source stage is
  // set, so nothing earlier is waited for.
  barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = picture.image;
  barrier.subresourceRange = everything;
  auto dependency = vkRecord<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
  dependency.imageMemoryBarrierCount = 1;
  dependency.pImageMemoryBarriers = &barrier;
  vkCmdPipelineBarrier2(commands, &dependency);
  // Value-initialised, so every channel clears to zero.
  const VkClearColorValue zero{};
  vkCmdClearColorImage(commands, picture.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &everything);
  // The same barrier is reused with its stages, accesses and layouts changed; it leaves the image
  // in GENERAL, which makeVolume then records on the picture.
  barrier.srcStageMask = VK_PIPELINE_STAGE_2_CLEAR_BIT;
  barrier.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
  barrier.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  barrier.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
  barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  barrier.newLayout = VK_IMAGE_LAYOUT_GENERAL;
  vkCmdPipelineBarrier2(commands, &dependency);
}

}  // namespace

std::shared_ptr<RenderTarget> VulkanDeviceImpl::createRenderTarget(const TextureDescription& d) {
  // Any depth but 1, including 0, goes to makeVolume, which refuses 0.
  if (d.depth != 1) return makeVolume(d);
  if (d.layers != 1) {
    // Zero layers is refused here, while makeTarget stores 0 layers as 1 for single-layer
    // descriptions.
    const bool allowed = d.layers != 0 && d.samples <= 1 && d.mipLevels == 1 && !d.tileOnly && !d.kernelWrites &&
                         isColourFormat(d.format);
    if (!allowed) {
      state->refuse("A render target of " + std::to_string(d.layers) +
                    " layers was asked for; one of several layers is a stored colour target of one sample and one "
                    "level that no kernel writes.  This is a fault in the program.");
      return nullptr;
    }
    const VkPhysicalDeviceLimits& limits = state->properties.limits;
    // The tighter of the two limits applies: 2048 array layers and 1024 framebuffer layers allow
    // 1024.
    const std::uint32_t most = std::min(limits.maxImageArrayLayers, limits.maxFramebufferLayers);
    if (d.layers > most) {
      state->refuse(state->facts.deviceName + " draws into at most " + std::to_string(most) +
                    " layers at once, and a target of " + std::to_string(d.layers) +
                    " was asked for; the effect that asked shows without it.");
      return nullptr;
    }
  }
  if (!validSampleCount(d.samples)) {
    state->refuse("A render target of " + std::to_string(d.samples) +
                  " samples a pixel was asked for; a target holds 1, 2, 4 or 8.  This is a fault in the program.");
    return nullptr;
  }
  if (d.tileOnly && d.kernelWrites) {
    state->refuse(
        "A render target that lives only in the tiles was asked to be written by a kernel; a kernel reads and writes "
        "its target in place, so it must be stored.  This is a fault in the program.");
    return nullptr;
  }
  ComputeDevice* kernels = compute();
  if (d.samples == 1 && d.mipLevels != 1) {
    // The kernel's mipped target is made only for a non-empty size, a device not lost and an
    // existing kernel device; otherwise createMippedTarget runs its own checks.
    if (d.kernelWrites && d.width != 0 && d.height != 0 && !state->lost.load() && kernels) {
      return kernels->createMippedStorageTarget(d, d.mipLevels);
    }
    return createMippedTarget(d, d.mipLevels);
  }
  if (d.samples == 1) {
    // Without a kernel device, a target marked for kernel writes is made as a plain target.
    if (d.kernelWrites && kernels) return kernels->createStorageTarget(d);
    return makeTarget(d, 1);
  }
  if (d.kernelWrites || d.read) {
    state->refuse("A render target of " + std::to_string(d.samples) +
                  " samples a pixel was asked to be written by a kernel or read; one of several samples is resolved "
                  "into a target of one, which is read.  This is a fault in the program.");
    return nullptr;
  }
  if (d.mipLevels != 1) {
    state->refuse("A render target of " + std::to_string(d.samples) +
                  " samples a pixel was asked to have mip levels; only a target of one sample can have its levels "
                  "made from its first.  This is a fault in the program.");
    return nullptr;
  }
  return makeTarget(d, 1);
}

// The level count comes from the caller; d.mipLevels is not read here.
std::shared_ptr<RenderTarget> VulkanDeviceImpl::makeTarget(const TextureDescription& d, unsigned levels) {
  if (d.width == 0 || d.height == 0) {
    state->refuse(
        "Something asked for a render target with no width or no height, which nothing could be drawn into, so it was "
        "refused.  This usually happens for one frame while a window is resized and clears itself; if it repeats, it "
        "is a fault in the program.");
    return nullptr;
  }
  if (isCompressedFormat(d.format)) {
    state->refuse("A render target in " + std::string{pixelFormatName(d.format)} +
                  " was asked for; a compressed format can be read, never drawn into.  This is a fault in the program.");
    return nullptr;
  }
  auto picture = makePicture(*state, d);
  picture->isTarget = 1;
  // A description of 0 layers is stored as 1.
  picture->layers = d.layers == 0 ? 1 : d.layers;
  if (d.format == PixelFormat::Stencil8) {
    // Stencil8 takes the stencil format the device state chose, with that format's aspect.
    picture->format = state->stencilFormat;
    picture->aspect = stencilFormatAspect(state->stencilFormat);
  } else {
    picture->format = vulkanFormat(d.format);
    picture->aspect = formatAspect(d.format);
  }
  const bool colour = isColourFormat(d.format);
  VkImageUsageFlags usage = colour ? VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT : VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
  // The combined format is checked against this device at this size before any image is made.
  if (d.format == PixelFormat::Depth32FloatStencil8 &&
      !imageFits(*state, VK_FORMAT_D32_SFLOAT_S8_UINT, usage, d)) {
    state->refuse(state->facts.deviceName +
                  " cannot draw depth and stencil in one picture of 32-bit depth (D32_SFLOAT_S8_UINT) " + describe(d) +
                  "; the effect that asked shows without it.  An updated graphics driver is the remedy to try.");
    return nullptr;
  }
  if (d.samples > 1) {
    const VkPhysicalDeviceLimits& limits = state->properties.limits;
    const VkSampleCountFlags offered =
        colour ? limits.framebufferColorSampleCounts : limits.framebufferDepthSampleCounts;
    // The sample count is tested as a flag, because Vulkan's sample count bits equal the counts: 4
    // samples with offered counts 1, 2, 4 and 8 passes.
    if (levels != 1 || (offered & d.samples) == 0) {
      state->refuse(state->facts.deviceName + " cannot draw " + std::to_string(d.samples) + " samples a pixel into a " +
                    std::string{pixelFormatName(d.format)} +
                    " target (or one of mip levels was asked); the effect that asked shows without it.");
      return nullptr;
    }
    picture->levels = 1;
    // A multisampled target gets no transfer or sampled use, only transient use when it is
    // tile-only.
    if (d.tileOnly) usage |= VK_IMAGE_USAGE_TRANSIENT_ATTACHMENT_BIT;
    picture->label = "target " + std::to_string(nextPictureNumber()) + ", " + describe(d) + ", " +
                     std::to_string(d.samples) + " samples";
  } else {
    // A tile-only target gets transient use and is never copied or sampled; a stored one can be
    // copied both ways.
    if (d.tileOnly) {
      usage |= VK_IMAGE_USAGE_TRANSIENT_ATTACHMENT_BIT;
    } else {
      usage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
      // Depth can be sampled only in Depth32Float or Depth16Unorm and only when asked; a stored
      // colour target is always sampled.
      const bool readDepth = (d.format == PixelFormat::Depth32Float || d.format == PixelFormat::Depth16Unorm) && d.read;
      if (colour || readDepth) {
        usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
        picture->sampled = 1;
      }
      picture->copyable = d.format != PixelFormat::Depth32FloatStencil8 ? 1 : 0;
    }
    // Whether the target can be read in place is checked with input attachment use added;
    // PassChecks::readInPlace refuses a target without readableInPlace.
    if (colour && state->facts.localRead &&
        imageFits(*state, static_cast<VkFormat>(picture->format), usage | VK_IMAGE_USAGE_INPUT_ATTACHMENT_BIT, d)) {
      usage |= VK_IMAGE_USAGE_INPUT_ATTACHMENT_BIT;
      picture->readableInPlace = 1;
    }
    picture->levels = levels;
    picture->label = "target " + std::to_string(nextPictureNumber()) + ", " + describe(d);
    if (levels > 1) picture->label += ", " + std::to_string(levels) + " levels";
    if (picture->layers > 1) picture->label += ", " + std::to_string(picture->layers) + " layers";
    // A non-empty refusal from levelsRefusal stops the target; otherwise transfer-destination use
    // is added for building the levels.
    if (levels >= 2) {
      const std::string reason = levelsRefusal(*state, picture->format, picture->label);
      if (!reason.empty()) {
        state->refuse("A target with mip levels was refused: " + reason + ".");
        return nullptr;
      }
      usage |= VK_IMAGE_USAGE_TRANSFER_DST_BIT;
      picture->canMakeLevels = 1;
    }
  }
  // A tile-only target gets transient memory; if the image cannot be made the picture is destroyed
  // and null returned.
  if (!makeImage(*state, *picture, usage, d.tileOnly ? MemoryKind::Transient : MemoryKind::DeviceLocal)) {
    destroyPicture(*picture);
    return nullptr;
  }
  return wrapTarget(std::move(picture));
}

std::shared_ptr<RenderTarget> VulkanDeviceImpl::createMippedTarget(const TextureDescription& d, unsigned levels) {
  // A zero size or a lost device returns null without a refusal message.
  if (d.width == 0 || d.height == 0 || state->lost.load()) return nullptr;
  // A target a kernel writes needs storage use, which only the kernel device's targets carry.
  if (d.kernelWrites && d.samples == 1 && compute() != nullptr) return compute()->createMippedStorageTarget(d, levels);
  std::string reason;
  // checkLevels returns the level count, and 0 with a reason when the levels cannot be made.
  const std::uint32_t count = checkLevels(d.width, d.height, levels, reason);
  // The format's reason replaces any reason checkLevels gave.
  if (!isColourFormat(d.format) || isCompressedFormat(d.format) || d.tileOnly) {
    reason = "a target in " + std::string{pixelFormatName(d.format)} + (d.tileOnly ? " that lives only in the tiles" : "") +
             " cannot have levels made from its first (only a colour target that is stored can: each level is blitted "
             "from the one before, with Vulkan's vkCmdBlitImage); make it with one level";
  }
  // The target is made with the count checkLevels returned.
  if (count != 0 && reason.empty()) return makeTarget(d, count);
  state->refuse("A target with mip levels was refused: " + reason + ".  This is a fault in the program.");
  return nullptr;
}

std::shared_ptr<RenderTarget> VulkanDeviceImpl::makeVolume(const TextureDescription& d) {
  const bool valid = d.depth != 0 && d.width != 0 && d.height != 0 && d.kernelWrites && d.samples == 1 &&
                     d.layers == 1 && !d.tileOnly && !d.read && isColourFormat(d.format) &&
                     !isCompressedFormat(d.format);
  if (!valid) {
    state->refuse("A volume of " + std::to_string(d.width) + " by " + std::to_string(d.height) + " by " +
                  std::to_string(d.depth) +
                  " was refused: a volume is a stored colour target of one sample and one layer that a kernel writes, "
                  "at least one texel each way (Resources, TextureDescription::depth).  This is a fault in the "
                  "program.");
    return nullptr;
  }
  if (state->lost.load()) return nullptr;
  // The whole chain is taken from the largest of width, height and depth.
  const std::uint32_t whole = wholeChain(std::max({d.width, d.height, d.depth}));
  // kWholeChain asks for the whole chain; any other count must not exceed it.
  const std::uint32_t levels = d.mipLevels == kWholeChain ? whole : d.mipLevels;
  if (levels > whole) {
    state->refuse("A volume of " + std::to_string(levels) + " mip levels was refused: its whole chain is " +
                  std::to_string(whole) + ".  This is a fault in the program.");
    return nullptr;
  }
  const VkFormat format = vulkanFormat(d.format);
  // A volume needs sampling, storage writes without a declared format, and transfer-destination
  // use, all under optimal tiling.
  const VkFormatFeatureFlags2 needed = VK_FORMAT_FEATURE_2_SAMPLED_IMAGE_BIT | VK_FORMAT_FEATURE_2_STORAGE_IMAGE_BIT |
                                       VK_FORMAT_FEATURE_2_TRANSFER_DST_BIT |
                                       VK_FORMAT_FEATURE_2_STORAGE_WRITE_WITHOUT_FORMAT_BIT;
  if ((optimalFeatures(*state, format) & needed) != needed) {
    state->refuse(state->facts.deviceName + " cannot write a volume in " + std::string{pixelFormatName(d.format)} +
                  " from a kernel (its format's storage features), so it was refused.  The effect that needed it "
                  "cannot run on these graphics as written: RGBA16Float or R16Float, which every graphics card we "
                  "test writes, is the remedy.");
    return nullptr;
  }
  auto picture = makePicture(*state, d);
  picture->isTarget = 1;
  picture->sampled = 1;
  picture->format = format;
  picture->aspect = VK_IMAGE_ASPECT_COLOR_BIT;
  picture->levels = levels;
  picture->label = "volume " + std::to_string(nextPictureNumber()) + ", " + std::to_string(d.width) + " by " +
                   std::to_string(d.height) + " by " + std::to_string(d.depth) + " " +
                   std::string{pixelFormatName(d.format)};
  if (levels > 1) picture->label += ", " + std::to_string(levels) + " levels";
  VkImageUsageFlags usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_STORAGE_BIT;
  if (levels >= 2) {
    const std::string reason = levelsRefusal(*state, format, picture->label);
    if (!reason.empty()) {
      state->refuse("A volume with mip levels was refused: " + reason + ".");
      return nullptr;
    }
    picture->canMakeLevels = 1;
    usage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
  }
  if (!makeImage(*state, *picture, usage, MemoryKind::DeviceLocal)) {
    destroyPicture(*picture);
    return nullptr;
  }
  // The clear is recorded and run once; if it fails the picture is destroyed and null returned.
  if (!state->runOnce([&](VkCommandBuffer commands) { recordVolumeClear(commands, *picture); }, "Clearing a volume")) {
    destroyPicture(*picture);
    return nullptr;
  }
  // The layout and access are set to match the GENERAL layout recordVolumeClear leaves, so later
  // barriers start from there.
  picture->layout = VK_IMAGE_LAYOUT_GENERAL;
  picture->access = {VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, 0, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT,
                     VK_ACCESS_2_MEMORY_READ_BIT};
  return wrapTarget(std::move(picture));
}

}  // namespace lum::vulkan::detail
