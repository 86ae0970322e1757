#pragma once
// The sixteen fixed samplers every picture is read through, bound by the shader layout at fixed places.
#include <vulkan/vulkan.h>

#include "render/vulkan/DeviceState.h"

namespace lum::vulkan::detail {

// The sampler of one slot (0 to 15); slot 13 and 14 filter anisotropically only with `anisotropy`.
VkSamplerCreateInfo samplerInfo(unsigned slot, bool anisotropy);

// Makes and names the sixteen samplers in slot order; false at the first the driver refuses.
bool makeSamplers(DeviceState& state);

}  // namespace lum::vulkan::detail
