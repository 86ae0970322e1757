#pragma once
// The record behind every Vulkan picture, the classes that own it and hand it to the places, the picture
// format table's Vulkan side, and the routines that make images, views and mip levels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/Resources.h"
#include "render/vulkan/AccessRecord.h"
#include "render/vulkan/DeviceState.h"

namespace lum::vulkan::detail {

struct PictureRecord {
  DeviceState* state = nullptr;
  TextureDescription description;
  VkImage image = VK_NULL_HANDLE;
  // The first level and all layers: 2-D, 2-D array for several layers, 3-D for a volume.
  VkImageView view = VK_NULL_HANDLE;
  // Every level; only for a sampled or kernel-written picture of several levels.
  VkImageView levelsView = VK_NULL_HANDLE;
  std::uint32_t levels = 1;
  std::uint32_t layers = 1;
  DeviceMemory memory;
  std::uint32_t format = VK_FORMAT_UNDEFINED;
  std::uint32_t aspect = 0;
  std::uint8_t ownsImage = 1;
  // Drawn into or written; messages say "drawing into" rather than "reading".
  std::uint8_t isTarget = 0;
  std::uint8_t sampled = 0;
  std::uint8_t copyable = 0;
  std::uint8_t readableInPlace = 0;
  std::uint8_t canMakeLevels = 0;
  std::string label;
  std::uint32_t layout = VK_IMAGE_LAYOUT_UNDEFINED;
  AccessRecord access;
  std::vector<VkImageView> levelViews;
};

// Owns one picture record; frames keep a picture alive by a shared pointer to its owner.
class PictureOwner : public std::enable_shared_from_this<PictureOwner> {
 public:
  explicit PictureOwner(std::unique_ptr<PictureRecord> picture);
  virtual ~PictureOwner();
  PictureOwner(const PictureOwner&) = delete;
  PictureOwner& operator=(const PictureOwner&) = delete;
  PictureRecord& record() const { return *picture_; }

 private:
  std::unique_ptr<PictureRecord> picture_;
};

class VulkanReadView final : public TextureReadView {
 public:
  VulkanReadView(PictureRecord* picture, PictureOwner* owner) : picture(picture), owner(owner) {}
  const TextureDescription& description() const override { return picture->description; }
  PictureRecord* const picture;
  PictureOwner* const owner;
};

class VulkanTargetView final : public TextureTargetView {
 public:
  explicit VulkanTargetView(PictureRecord* picture) : picture(picture) {}
  const TextureDescription& description() const override { return picture->description; }
  PictureRecord* const picture;
};

class VulkanRenderTarget final : public RenderTarget, public PictureOwner {
 public:
  explicit VulkanRenderTarget(std::unique_ptr<PictureRecord> picture);
  const TextureDescription& description() const override { return record().description; }
  const TextureReadView& readView() const override { return readView_; }
  const TextureTargetView& targetView() const override { return targetView_; }

 private:
  VulkanReadView readView_;
  VulkanTargetView targetView_;
};

class VulkanTexture final : public Texture, public PictureOwner {
 public:
  explicit VulkanTexture(std::unique_ptr<PictureRecord> picture);
  const TextureDescription& description() const override { return record().description; }
  const TextureReadView& readView() const override { return readView_; }

 private:
  VulkanReadView readView_;
};

// A fresh record: the description copied, one level and layer, owning its image, everything else empty.
std::unique_ptr<PictureRecord> makePicture(DeviceState& state, const TextureDescription& description);
// Destroys the views, the image when owned, and frees the memory; the record may never have been wrapped.
void destroyPicture(PictureRecord& picture);
std::shared_ptr<RenderTarget> wrapTarget(std::unique_ptr<PictureRecord> picture);
std::shared_ptr<Texture> wrapTexture(std::unique_ptr<PictureRecord> picture);

// The Vulkan side of a picture of the render interface; empty answers for any other kind, never a report.
PictureRecord* targetPicture(const RenderTarget& target);
std::shared_ptr<PictureOwner> targetOwner(const RenderTarget& target);
std::shared_ptr<PictureOwner> viewOwner(const TextureReadView& view);

// The format table's Vulkan side: VK_FORMAT_UNDEFINED and no aspect outside the enumeration. A Stencil8
// target takes the device's stencil format (`stencilTargetFormat`) rather than this one.
VkFormat vulkanFormat(PixelFormat format);
VkImageAspectFlags formatAspect(PixelFormat format);
VkImageAspectFlags stencilFormatAspect(std::uint32_t stencilFormat);

// Makes the image, its memory and its views after checking the format's limits; reports its own refusals.
bool makeImage(DeviceState& state, PictureRecord& picture, VkImageUsageFlags usage, MemoryKind kind);
// The view of one level of a flat, one-layer picture, made on first use; null when it cannot serve.
VkImageView makeLevelViews(PictureRecord& picture, std::uint32_t level);
// Empty when the format's levels can be made by linear blits, else the reason they cannot.
std::string levelsRefusal(DeviceState& state, std::uint32_t format, const std::string& pictureName);
// Records the making of levels 1 and up from level 0; every level in TRANSFER_DST_OPTIMAL before and after.
void recordLevels(VkCommandBuffer commands, const PictureRecord& picture);
// The level count for a picture of that size, or 0 with the reason.
std::uint32_t checkLevels(std::uint32_t width, std::uint32_t height, std::uint32_t asked, std::string& whyNot);
// 1 + floor(log2(the largest side)).
std::uint32_t wholeChain(std::uint32_t largestSide);

}  // namespace lum::vulkan::detail
