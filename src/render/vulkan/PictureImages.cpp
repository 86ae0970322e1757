// Images, views and mip levels of pictures.
#include <algorithm>
#include <bit>
#include <string>

#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {
namespace {

// A depth of 2 or more makes a 3D image; a depth of 0 or 1 makes a 2D one.
bool isVolume(const PictureRecord& picture) { return picture.description.depth >= 2; }

// Vulkan takes no zero counts, so 0 layers or 0 samples become 1.
std::uint32_t atLeastOne(std::uint32_t value) { return value == 0 ? 1 : value; }

// Why the graphics cannot make this image, or empty; step 3 of making a picture's image.
std::string imageLimitDetail(DeviceState& state, const PictureRecord& picture, VkImageUsageFlags usage) {
  const bool volume = isVolume(picture);
  VkImageFormatProperties limits{};
  // Asks the device for this format's limits with optimal tiling, the image's own type and usage,
  // and no creation flags.
  const VkResult result = vkGetPhysicalDeviceImageFormatProperties(
      state.physicalDevice, static_cast<VkFormat>(picture.format), volume ? VK_IMAGE_TYPE_3D : VK_IMAGE_TYPE_2D,
      VK_IMAGE_TILING_OPTIMAL, usage, 0, &limits);
  // A failed query means the device does not offer that combination at all.
  if (result != VK_SUCCESS) return " (that format is not offered so)";
  // The level count is checked before the extent, and only the first limit exceeded is named.
  if (picture.levels > limits.maxMipLevels) {
    return " with " + std::to_string(picture.levels) + " levels (at most " + std::to_string(limits.maxMipLevels) + ")";
  }
  const TextureDescription& d = picture.description;
  if (d.width > limits.maxExtent.width || d.height > limits.maxExtent.height ||
      (volume && d.depth > limits.maxExtent.depth)) {
    std::string detail =
        " (at most " + std::to_string(limits.maxExtent.width) + " by " + std::to_string(limits.maxExtent.height);
    if (volume) detail += " by " + std::to_string(limits.maxExtent.depth);
    return detail + ")";
  }
  // An empty string means the image fits every limit checked.
  return {};
}

VkImageView makeView(DeviceState& state, const PictureRecord& picture, VkImageViewType type, std::uint32_t firstLevel,
                     std::uint32_t levels, std::uint32_t layers, const std::string& step) {
  auto info = vkRecord<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
  info.image = picture.image;
  info.viewType = type;
  info.format = static_cast<VkFormat>(picture.format);
  info.subresourceRange = {picture.aspect, firstLevel, levels, 0, layers};
  VkImageView view = VK_NULL_HANDLE;
  // On failure checkResult is given the step text, and a null handle is returned.
  if (!state.checkResult(vkCreateImageView(state.device, &info, nullptr, &view), step)) return VK_NULL_HANDLE;
  return view;
}

VkImageViewType mainViewType(const PictureRecord& picture) {
  if (isVolume(picture)) return VK_IMAGE_VIEW_TYPE_3D;
  return picture.layers >= 2 ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
}

VkImageMemoryBarrier2 levelBarrier(const PictureRecord& picture, std::uint32_t firstLevel, std::uint32_t levels) {
  auto barrier = vkRecord<VkImageMemoryBarrier2>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2);
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = picture.image;
  // Barriers here cover only the first layer.
  barrier.subresourceRange = {picture.aspect, firstLevel, levels, 0, 1};
  return barrier;
}

void recordBarrier(VkCommandBuffer commands, const VkImageMemoryBarrier2& barrier) {
  auto dependency = vkRecord<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
  dependency.imageMemoryBarrierCount = 1;
  dependency.pImageMemoryBarriers = &barrier;
  vkCmdPipelineBarrier2(commands, &dependency);
}

VkOffset3D levelExtent(const TextureDescription& d, std::uint32_t level) {
  const auto side = [level](std::uint32_t length) {
    // Each level halves the side, rounding down, with a minimum of 1: width 100 at level 3 is 12,
    // and at level 7 it is 1.
    return static_cast<std::int32_t>(std::max<std::uint32_t>(1, length >> level));
  };
  // A depth of 0 counts as 1.
  return {side(d.width), side(d.height), side(std::max<std::uint32_t>(1, d.depth))};
}

}  // namespace

bool makeImage(DeviceState& state, PictureRecord& picture, VkImageUsageFlags usage, MemoryKind kind) {
  const std::string& name = picture.label;
  // The limits are checked before creation, so the refusal names the limit exceeded rather than a
  // bare error code.
  const std::string detail = imageLimitDetail(state, picture, usage);
  if (!detail.empty()) {
    state.refuse(state.facts.deviceName + " cannot make a " + name + " for " +
                 (picture.isTarget ? "drawing into" : "reading") + detail +
                 ".  The effect that needed it cannot be drawn on these graphics.");
    return false;
  }
  const TextureDescription& d = picture.description;
  const bool volume = isVolume(picture);
  auto info = vkRecord<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
  info.imageType = volume ? VK_IMAGE_TYPE_3D : VK_IMAGE_TYPE_2D;
  info.format = static_cast<VkFormat>(picture.format);
  info.extent = {d.width, d.height, volume ? d.depth : 1};
  info.mipLevels = picture.levels;
  info.arrayLayers = atLeastOne(picture.layers);
  info.samples = static_cast<VkSampleCountFlagBits>(atLeastOne(d.samples));
  info.tiling = VK_IMAGE_TILING_OPTIMAL;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  // Created with an undefined layout; nothing in the image is expected before it is first written.
  info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  if (!state.checkResult(vkCreateImage(state.device, &info, nullptr, &picture.image), "Making a " + name)) {
    // The handle is cleared so a failed creation leaves no handle in the record.
    picture.image = VK_NULL_HANDLE;
    return false;
  }
  VkMemoryRequirements requirements{};
  vkGetImageMemoryRequirements(state.device, picture.image, &requirements);
  if (!state.allocate(requirements, kind, picture.memory, "A " + name)) return false;
  if (!state.checkResult(vkBindImageMemory(state.device, picture.image, picture.memory.memory, 0),
                         "Binding the memory of a " + name)) {
    return false;
  }
  const std::uint32_t layers = atLeastOne(picture.layers);
  // The main view covers only level 0, across all layers.
  picture.view = makeView(state, picture, mainViewType(picture), 0, 1, layers, "Making a view of a " + name);
  if (picture.view == VK_NULL_HANDLE) return false;
  // A view of every level is made only when there is more than one level and the image is sampled
  // or used as storage.
  if (picture.levels > 1 && (usage & (VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_STORAGE_BIT)) != 0) {
    picture.levelsView = makeView(state, picture, mainViewType(picture), 0, picture.levels, layers,
                                  "Making a view of every level of a " + name);
    if (picture.levelsView == VK_NULL_HANDLE) return false;
  }
  state.nameObject(VK_OBJECT_TYPE_IMAGE, reinterpret_cast<std::uint64_t>(picture.image), name);
  return true;
}

VkImageView makeLevelViews(PictureRecord& picture, std::uint32_t level) {
  // Only single-layer 2D pictures with an image get level views; a level out of range gives a null
  // handle.
  if (level >= picture.levels || picture.description.depth > 1 || picture.layers > 1 ||
      picture.image == VK_NULL_HANDLE) {
    return VK_NULL_HANDLE;
  }
  // Level 0 reuses the main view, which already covers level 0 alone.
  if (level == 0) return picture.view;
  // Views are made on first request and cached per level; a failed make leaves a null handle, so a
  // later call tries again.
  if (picture.levelViews.size() < picture.levels) picture.levelViews.resize(picture.levels, VK_NULL_HANDLE);
  VkImageView& view = picture.levelViews[level];
  if (view == VK_NULL_HANDLE) {
    view = makeView(*picture.state, picture, VK_IMAGE_VIEW_TYPE_2D, level, 1, 1,
                    "Making a view of level " + std::to_string(level) + " of a " + picture.label);
  }
  return view;
}

std::string levelsRefusal(DeviceState& state, std::uint32_t format, const std::string& pictureName) {
  // FormatProperties3 is chained so the 64-bit feature flags can be read.
  auto properties3 = vkRecord<VkFormatProperties3>(VK_STRUCTURE_TYPE_FORMAT_PROPERTIES_3);
  auto properties = vkRecord<VkFormatProperties2>(VK_STRUCTURE_TYPE_FORMAT_PROPERTIES_2);
  properties.pNext = &properties3;
  vkGetPhysicalDeviceFormatProperties2(state.physicalDevice, static_cast<VkFormat>(format), &properties);
  const VkFormatFeatureFlags2 needed = VK_FORMAT_FEATURE_2_BLIT_SRC_BIT | VK_FORMAT_FEATURE_2_BLIT_DST_BIT |
                                       VK_FORMAT_FEATURE_2_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
  // All three features are needed; when all are present the refusal is empty.
  if ((properties3.optimalTilingFeatures & needed) == needed) return {};
  return state.facts.deviceName + " cannot filter " + pictureName +
         " from one level to the next (its format's blit and linear-filter features, Vulkan's "
         "VK_FORMAT_FEATURE_2_BLIT_SRC_BIT, _BLIT_DST_BIT and _SAMPLED_IMAGE_FILTER_LINEAR_BIT); a format these "
         "graphics filter (RGBA16Float is filtered by every graphics card Vulkan allows) is the remedy";
}

// Expects every level in TRANSFER_DST_OPTIMAL and leaves every level there again. Each step moves
// the level above into TRANSFER_SRC_OPTIMAL and blits it down one level, so the chain is built
// from level 0 to the last level.
void recordLevels(VkCommandBuffer commands, const PictureRecord& picture) {
  const std::uint32_t levels = picture.levels;
  if (levels < 2) return;
  for (std::uint32_t level = 1; level < levels; ++level) {
    VkImageMemoryBarrier2 toSource = levelBarrier(picture, level - 1, 1);
    // The source level was last written either by a copy (level 0) or by the previous blit, so
    // both stages are waited on.
    toSource.srcStageMask = VK_PIPELINE_STAGE_2_BLIT_BIT | VK_PIPELINE_STAGE_2_COPY_BIT;
    toSource.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
    toSource.dstStageMask = VK_PIPELINE_STAGE_2_BLIT_BIT;
    toSource.dstAccessMask = VK_ACCESS_2_TRANSFER_READ_BIT;
    toSource.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    toSource.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    recordBarrier(commands, toSource);
    auto region = vkRecord<VkImageBlit2>(VK_STRUCTURE_TYPE_IMAGE_BLIT_2);
    region.srcSubresource = {picture.aspect, level - 1, 0, 1};
    region.srcOffsets[1] = levelExtent(picture.description, level - 1);
    region.dstSubresource = {picture.aspect, level, 0, 1};
    region.dstOffsets[1] = levelExtent(picture.description, level);
    auto blit = vkRecord<VkBlitImageInfo2>(VK_STRUCTURE_TYPE_BLIT_IMAGE_INFO_2);
    blit.srcImage = picture.image;
    blit.srcImageLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    blit.dstImage = picture.image;
    blit.dstImageLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    blit.regionCount = 1;
    blit.pRegions = &region;
    // Linear filtering needs the feature that levelsRefusal checks.
    blit.filter = VK_FILTER_LINEAR;
    vkCmdBlitImage2(commands, &blit);
  }
  // Levels 0 to levels-2 were turned into blit sources; the last level stayed a destination all
  // along.
  VkImageMemoryBarrier2 back = levelBarrier(picture, 0, levels - 1);
  back.srcStageMask = VK_PIPELINE_STAGE_2_BLIT_BIT;
  back.dstStageMask = VK_PIPELINE_STAGE_2_BLIT_BIT | VK_PIPELINE_STAGE_2_COPY_BIT;
  back.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
  back.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  recordBarrier(commands, back);
}

std::uint32_t wholeChain(std::uint32_t largestSide) {
  // bit_width is floor(log2)+1, so a side of 1024 gives 11 levels and a side of 1000 gives 10.
  return largestSide == 0 ? 0 : static_cast<std::uint32_t>(std::bit_width(largestSide));
}

std::uint32_t checkLevels(std::uint32_t width, std::uint32_t height, std::uint32_t asked, std::string& whyNot) {
  if (width == 0 || height == 0) {
    whyNot = "a picture with no width or no height has no levels";
    return 0;
  }
  // The longer side sets how many levels the chain has.
  const std::uint32_t whole = wholeChain(std::max(width, height));
  if (asked == kWholeChain) return whole;
  // Any count up to the whole chain is returned as asked; an ask of 0 gives 0 and leaves whyNot
  // unchanged.
  if (asked <= whole) return asked;
  whyNot = "a picture of " + std::to_string(width) + " by " + std::to_string(height) + " has " + std::to_string(whole) +
           " levels down to 1 by 1, and " + std::to_string(asked) + " were asked for; ask for kWholeChain, or " +
           std::to_string(whole) + " or fewer";
  return 0;
}

}  // namespace lum::vulkan::detail
