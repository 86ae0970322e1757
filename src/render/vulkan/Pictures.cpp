// Picture records, their owners and views, and the format table's Vulkan side.
#include <array>

#include "render/vulkan/PictureRecord.h"

namespace lum::vulkan::detail {
namespace {

// Indexed by the numeric value of a PixelFormat and sized by kPixelFormatCount, so its order must
// follow the enumeration's order exactly; vulkanFormat bounds-checks the index before reading.
constexpr std::array<VkFormat, kPixelFormatCount> kVulkanFormats{
    VK_FORMAT_R16G16B16A16_SFLOAT, VK_FORMAT_B8G8R8A8_UNORM,        VK_FORMAT_D32_SFLOAT,
    VK_FORMAT_R8_UNORM,            VK_FORMAT_R32G32B32A32_SFLOAT,   VK_FORMAT_S8_UINT,
    VK_FORMAT_R16_SFLOAT,          VK_FORMAT_ASTC_4x4_SRGB_BLOCK,   VK_FORMAT_ASTC_4x4_SFLOAT_BLOCK,
    VK_FORMAT_D16_UNORM,           VK_FORMAT_R32_SFLOAT,            VK_FORMAT_R8G8B8A8_SRGB,
    VK_FORMAT_R16_UINT,            VK_FORMAT_R16G16_SFLOAT,         VK_FORMAT_R8G8B8A8_UNORM,
    VK_FORMAT_D32_SFLOAT_S8_UINT,  VK_FORMAT_R32_UINT,              VK_FORMAT_R8_UINT,
    VK_FORMAT_A2B10G10R10_UNORM_PACK32,
};

}  // namespace

PictureOwner::PictureOwner(std::unique_ptr<PictureRecord> picture) : picture_(std::move(picture)) {}

// A record that an owner still holds is torn down when the last shared pointer to the owner goes;
// an owner made from a null pointer does nothing here.
PictureOwner::~PictureOwner() {
  if (picture_) destroyPicture(*picture_);
}

// PictureOwner is a base class, so it is built before the view members and record() already points
// at the moved-in record when the views take its address.
VulkanRenderTarget::VulkanRenderTarget(std::unique_ptr<PictureRecord> picture)
    : PictureOwner(std::move(picture)), readView_(&record(), this), targetView_(&record()) {}

VulkanTexture::VulkanTexture(std::unique_ptr<PictureRecord> picture)
    : PictureOwner(std::move(picture)), readView_(&record(), this) {}

std::unique_ptr<PictureRecord> makePicture(DeviceState& state, const TextureDescription& description) {
  auto picture = std::make_unique<PictureRecord>();
  picture->state = &state;
  picture->description = description;
  return picture;
}

// With no device state or no device, nothing is destroyed or released. Level views come first,
// skipping any that equal `view` so it is not destroyed twice, then the all-levels view, the
// first-level view and the image (only when owned). The handles are then set to null, so a second
// call issues no further destroy calls.
void destroyPicture(PictureRecord& picture) {
  DeviceState* state = picture.state;
  if (!state || state->device == VK_NULL_HANDLE) return;
  const VkDevice device = state->device;
  for (VkImageView& view : picture.levelViews) {
    if (view != VK_NULL_HANDLE && view != picture.view) vkDestroyImageView(device, view, nullptr);
  }
  picture.levelViews.clear();
  if (picture.levelsView != VK_NULL_HANDLE) vkDestroyImageView(device, picture.levelsView, nullptr);
  if (picture.view != VK_NULL_HANDLE) vkDestroyImageView(device, picture.view, nullptr);
  if (picture.image != VK_NULL_HANDLE && picture.ownsImage) vkDestroyImage(device, picture.image, nullptr);
  picture.levelsView = VK_NULL_HANDLE;
  picture.view = VK_NULL_HANDLE;
  picture.image = VK_NULL_HANDLE;
  state->release(picture.memory);
  picture.label.clear();
}

// make_shared is required: targetOwner and viewOwner reach the owner through weak_from_this, which
// yields nothing for an owner not held by a shared pointer.
std::shared_ptr<RenderTarget> wrapTarget(std::unique_ptr<PictureRecord> picture) {
  return std::make_shared<VulkanRenderTarget>(std::move(picture));
}

std::shared_ptr<Texture> wrapTexture(std::unique_ptr<PictureRecord> picture) {
  return std::make_shared<VulkanTexture>(std::move(picture));
}

PictureRecord* targetPicture(const RenderTarget& target) {
  const auto* vulkanTarget = dynamic_cast<const VulkanRenderTarget*>(&target);
  return vulkanTarget ? &vulkanTarget->record() : nullptr;
}

std::shared_ptr<PictureOwner> targetOwner(const RenderTarget& target) {
  const auto* vulkanTarget = dynamic_cast<const VulkanRenderTarget*>(&target);
  if (!vulkanTarget) return nullptr;
  // lock() gives null when no shared pointer holds the target any longer.
  return const_cast<VulkanRenderTarget*>(vulkanTarget)->weak_from_this().lock();
}

std::shared_ptr<PictureOwner> viewOwner(const TextureReadView& view) {
  const auto* vulkanView = dynamic_cast<const VulkanReadView*>(&view);
  // Only a read view carries an owner; a VulkanTargetView is not a VulkanReadView and so gives
  // null here.
  if (!vulkanView || !vulkanView->picture || !vulkanView->owner) return nullptr;
  return vulkanView->owner->weak_from_this().lock();
}

VkFormat vulkanFormat(PixelFormat format) {
  const auto index = static_cast<unsigned>(format);
  return index < kVulkanFormats.size() ? kVulkanFormats[index] : VK_FORMAT_UNDEFINED;
}

VkImageAspectFlags formatAspect(PixelFormat format) {
  switch (format) {
    case PixelFormat::Depth32Float:
    case PixelFormat::Depth16Unorm: return VK_IMAGE_ASPECT_DEPTH_BIT;
    case PixelFormat::Stencil8: return VK_IMAGE_ASPECT_STENCIL_BIT;
    case PixelFormat::Depth32FloatStencil8: return VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
    // Every known format not named above is a colour format; a value outside the enumeration gets
    // no aspect at all.
    default: return isKnownFormat(format) ? VK_IMAGE_ASPECT_COLOR_BIT : 0;
  }
}

// S8_UINT is stencil alone; any other stencil format is taken as a combined depth-stencil format,
// so both aspects.
VkImageAspectFlags stencilFormatAspect(std::uint32_t stencilFormat) {
  return stencilFormat == VK_FORMAT_S8_UINT ? VK_IMAGE_ASPECT_STENCIL_BIT
                                            : (VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT);
}

}  // namespace lum::vulkan::detail
