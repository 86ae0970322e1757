#pragma once
// Draws into a render target through the device's one-shot work and reads the picture back, for a check that
// needs no frames: a clear, then one triangle when a pipeline is given.
#include <cstddef>
#include <vector>

#include "render/vulkan/DeviceState.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/PipelineObject.h"

namespace lum::tools {

// Clears the target to dark grey, draws three vertices with the pipeline when there is one, and reads the
// target back as tightly packed rows; false after a reported failure.
bool drawAndReadBack(vulkan::detail::DeviceState& state, vulkan::detail::PictureRecord& target,
                     vulkan::detail::VulkanPipeline* pipeline, std::vector<std::byte>& pixels);

}  // namespace lum::tools
