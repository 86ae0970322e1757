#pragma once
// Pictures kernels write, of one level or with mip levels.
#include <cstdint>
#include <memory>

#include "render/Resources.h"

namespace lum::vulkan::detail {

struct ComputeShared;

// `levels` is the level count already checked (1 for a picture of one level); empty on refusal.
std::shared_ptr<RenderTarget> makeStorageTarget(ComputeShared& shared, const TextureDescription& description,
                                                std::uint32_t levels);
// The same after the level count asked (kWholeChain for all) was checked.
std::shared_ptr<RenderTarget> makeMippedStorageTarget(ComputeShared& shared, const TextureDescription& description,
                                                      std::uint32_t asked);

// The Vulkan format a kernel writes a picture of that format in; VK_FORMAT_UNDEFINED when no kernel may.
std::uint32_t storageFormat(PixelFormat format);

}  // namespace lum::vulkan::detail
