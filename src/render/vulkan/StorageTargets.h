#pragma once
// Pictures kernels write, of one level or with mip levels.
#include <cstdint>
#include <memory>

#include "render/Resources.h"

namespace lum::vulkan::detail {

struct ComputeShared;
struct DeviceState;

// `levels` is the level count already checked (1 for a picture of one level); empty on refusal.
std::shared_ptr<RenderTarget> makeStorageTarget(ComputeShared& shared, const TextureDescription& description,
                                                std::uint32_t levels);
// The same after the level count asked (kWholeChain for all) was checked.
std::shared_ptr<RenderTarget> makeMippedStorageTarget(ComputeShared& shared, const TextureDescription& description,
                                                      std::uint32_t asked);

// The Vulkan format a kernel writes a picture of that format in; VK_FORMAT_UNDEFINED when no kernel may.
std::uint32_t storageFormat(PixelFormat format);
// Whether the graphics give that Vulkan format every feature a storage target needs.
bool formatServes(DeviceState& device, std::uint32_t format);
// Whether a kernel may write a picture of that format on these graphics.
bool kernelsWrite(DeviceState& device, PixelFormat format);

}  // namespace lum::vulkan::detail
