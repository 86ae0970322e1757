// Pictures uploaded from the processor, of one level or with levels the graphics make from the first.
#include <cstring>
#include <string>

#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/VulkanDeviceImpl.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {
namespace {

// Copy and blit together, because level 0 is written by a copy and the levels after it are made by
// blits.
constexpr VkPipelineStageFlags2 kCopyAndBlit = VK_PIPELINE_STAGE_2_COPY_BIT | VK_PIPELINE_STAGE_2_BLIT_BIT;

std::string describe(const TextureDescription& d) {
  return std::to_string(d.width) + " by " + std::to_string(d.height) + " " + std::string{pixelFormatName(d.format)};
}

bool isDepthOrStencil(PixelFormat format) { return isKnownFormat(format) && !isColourFormat(format); }

// Covers every level and every layer of the picture with no queue-family transfer, so that one
// barrier moves the whole image.
void recordWholeBarrier(VkCommandBuffer commands, const PictureRecord& picture, VkImageMemoryBarrier2 barrier) {
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = picture.image;
  barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, picture.levels, 0, picture.layers};
  auto dependency = vkRecord<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
  dependency.imageMemoryBarrierCount = 1;
  dependency.pImageMemoryBarriers = &barrier;
  vkCmdPipelineBarrier2(commands, &dependency);
}

// Records the whole upload into one command buffer in four steps: a barrier to
// transfer-destination layout, a copy of level 0, the making of the other levels, and a barrier to
// read-only layout. The old layout is undefined because the image is new and its contents can be
// discarded.
void recordUpload(VkCommandBuffer commands, const PictureRecord& picture, VkBuffer staging) {
  auto toCopy = vkRecord<VkImageMemoryBarrier2>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2);
  toCopy.dstStageMask = kCopyAndBlit;
  toCopy.dstAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
  toCopy.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  toCopy.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  recordWholeBarrier(commands, picture, toCopy);
  VkBufferImageCopy region{};
  // One region copies level 0 of all layers at once. Its row length and image height are zero,
  // which means the buffer is read tightly packed, just as the staging copy below packs it.
  region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, picture.layers};
  region.imageExtent = {picture.description.width, picture.description.height, 1};
  vkCmdCopyBufferToImage(commands, staging, picture.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
  recordLevels(commands, picture);
  auto toRead = vkRecord<VkImageMemoryBarrier2>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2);
  toRead.srcStageMask = kCopyAndBlit;
  toRead.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
  // The destination is all commands with memory reads, so any later use that reads the picture
  // waits for the upload to finish.
  toRead.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  toRead.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT;
  toRead.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  toRead.newLayout = VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL;
  recordWholeBarrier(commands, picture, toRead);
}

}  // namespace

std::shared_ptr<Texture> VulkanDeviceImpl::createTexture(const TextureDescription& description, const void* pixels,
                                                         std::size_t rowBytes) {
  return upload(description, pixels, rowBytes, 1);
}

std::shared_ptr<Texture> VulkanDeviceImpl::uploadMipped(const TextureDescription& d, const void* pixels,
                                                        std::size_t rowBytes, unsigned levels) {
  // These checks are repeated in upload; they come first here so that checkLevels is not given a
  // picture with a zero side.
  if (!pixels || rowBytes == 0 || d.width == 0 || d.height == 0 || state->lost.load()) return nullptr;
  std::string reason;
  // A result of 0 means a refusal, and `reason` holds why; otherwise the result is the checked
  // level count.
  const std::uint32_t count = checkLevels(d.width, d.height, levels, reason);
  if (count == 0) {
    state->refuse("A picture with mip levels was refused: " + reason + ".  This is a fault in the program.");
    return nullptr;
  }
  return upload(d, pixels, rowBytes, count);
}

std::shared_ptr<Texture> VulkanDeviceImpl::upload(const TextureDescription& d, const void* pixels,
                                                  std::size_t rowBytes, unsigned levels) {
  if (!pixels || rowBytes == 0 || d.width == 0 || d.height == 0 || state->lost.load()) return nullptr;
  const std::string formatName{pixelFormatName(d.format)};
  if (!isKnownFormat(d.format) || isDepthOrStencil(d.format)) {
    state->refuse("A picture in " + formatName +
                  " was offered for upload; a picture is colour, and depth or stencil is drawn, never uploaded.  This "
                  "is a fault in the program.");
    return nullptr;
  }
  // ASTC is read only when the device has the matching compression feature. The HDR and LDR
  // variants are checked apart, because a device may support one without the other.
  const bool astcMissing = (d.format == PixelFormat::ASTC4x4sRGB && !state->facts.astcLdr) ||
                           (d.format == PixelFormat::ASTC4x4HDR && !state->facts.astcHdr);
  if (astcMissing) {
    const char* feature =
        d.format == PixelFormat::ASTC4x4HDR ? "textureCompressionASTC_HDR" : "textureCompressionASTC_LDR";
    state->refuse("A picture compressed as " + formatName + " cannot be shown: " + state->facts.deviceName +
                  " cannot read that compression (Vulkan's " + feature +
                  ", which most desktop graphics lack).  Such pictures are to be shipped compressed as BC6H or BC7 "
                  "(Vulkan's textureCompressionBC).");
    return nullptr;
  }
  // Sizes are counted in compression blocks, rounding up. Example: with a block side of 4, 16
  // bytes a block and a width of 10, a row is (10 + 3) / 4 = 3 blocks, so 48 bytes. An
  // uncompressed format works the same way with a block side of 1.
  const std::uint64_t side = formatBlockSide(d.format);
  const std::uint64_t rowTight = formatBlockBytes(d.format) * ((d.width + side - 1) / side);
  const std::uint64_t rows = (d.height + side - 1) / side;
  if (rowBytes < rowTight) {
    state->refuse("A picture's rows were said to be " + std::to_string(rowBytes) + " bytes, and a row of " +
                  describe(d) + " is " + std::to_string(rowTight) +
                  ", so it was refused rather than read past its end.  This is a fault in the program.");
    return nullptr;
  }
  const std::uint32_t maxLayers = state->properties.limits.maxImageArrayLayers;
  // Levels are allowed only with one layer, because the mip levels are made only for a picture
  // with one layer.
  if (d.layers < 1 || d.layers > maxLayers || d.samples != 1 || (d.layers > 1 && levels > 1)) {
    std::string text = "A picture of " + std::to_string(d.layers) + " layers";
    if (levels > 1) text += ", " + std::to_string(levels) + " levels";
    state->refuse(text + " and " + std::to_string(d.samples) +
                  " samples a pixel was refused: a picture to upload has from 1 to " + std::to_string(maxLayers) +
                  " layers here (these graphics' maxImageArrayLayers), one sample, and levels only with one layer.  "
                  "This is a fault in the program.");
    return nullptr;
  }
  auto picture = makePicture(*state, d);
  picture->format = vulkanFormat(d.format);
  picture->aspect = VK_IMAGE_ASPECT_COLOR_BIT;
  picture->sampled = 1;
  picture->levels = levels;
  picture->layers = d.layers;
  picture->label = "picture " + std::to_string(nextPictureNumber()) + ", " + describe(d);
  if (levels > 1) picture->label += ", " + std::to_string(levels) + " levels";
  if (d.layers > 1) picture->label += ", " + std::to_string(d.layers) + " layers";
  VkImageUsageFlags usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
  if (levels >= 2) {
    // A compressed picture cannot have levels made from its first level, so it is refused before
    // levelsRefusal is asked.
    const std::string reason =
        isCompressedFormat(d.format)
            ? "a compressed picture's levels are compressed with it, never made from its first here; ship its levels "
              "with it"
            : levelsRefusal(*state, picture->format, picture->label);
    if (!reason.empty()) {
      state->refuse("A picture with mip levels was refused: " + reason + ".");
      return nullptr;
    }
    // Making each level blits from the level before it, so the image must also be usable as a
    // transfer source.
    picture->copyable = 1;
    picture->canMakeLevels = 1;
    usage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
  }
  if (!makeImage(*state, *picture, usage, MemoryKind::DeviceLocal)) {
    destroyPicture(*picture);
    return nullptr;
  }
  // The source is read as layers × rows rows of rowBytes each, with the layers following one
  // another. Each row is copied down to rowTight, so any padding at the end of a source row is
  // dropped. Example: 2 layers of 8 block rows gives 16 rows to copy.
  const std::uint64_t stagedRows = std::uint64_t{d.layers} * rows;
  DeviceBuffer staging;
  if (!state->makeBuffer(stagedRows * rowTight, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, MemoryKind::Upload, staging,
                         "Staging for a picture")) {
    destroyPicture(*picture);
    return nullptr;
  }
  const auto* source = static_cast<const std::byte*>(pixels);
  auto* target = static_cast<std::byte*>(staging.memory.mapped);
  for (std::uint64_t row = 0; row < stagedRows; ++row) {
    std::memcpy(target + row * rowTight, source + row * rowBytes, rowTight);
  }
  const bool uploaded = state->runOnce(
      [&](VkCommandBuffer commands) { recordUpload(commands, *picture, staging.buffer); }, "Uploading a picture");
  // The staging buffer is destroyed whether or not the upload ran, so it is never leaked.
  state->destroyBuffer(staging);
  if (!uploaded) {
    destroyPicture(*picture);
    return nullptr;
  }
  // The recorded layout and access match the last barrier in recordUpload, so the next barrier
  // starts from the state the image is really in.
  picture->layout = VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL;
  picture->access = {VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, 0, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT,
                     VK_ACCESS_2_MEMORY_READ_BIT};
  return wrapTexture(std::move(picture));
}

}  // namespace lum::vulkan::detail
