#pragma once
// Turns two shader functions and a PipelineSettings into a VulkanPipeline ready to draw: checks the settings
// against the device, checks what each function uses, lays its resources out on the fixed binding layout of a
// draw, and makes the layouts, the shader modules and the first Vulkan pipeline. Every reason not to make it is
// one refusal, and nothing is made in Vulkan before every check has passed.
#include <memory>
#include <string>
#include <string_view>

#include "render/PipelineRecipe.h"
#include "render/Resources.h"

namespace lum::vulkan::detail {

class VulkanDeviceImpl;

// The pipeline, or empty after one refusal. `fragment` may be empty (a pipeline that draws depth alone).
std::shared_ptr<Pipeline> buildGraphicsPipeline(VulkanDeviceImpl& device, std::string_view vertex,
                                                std::string_view fragment, const PipelineSettings& settings);

// Reports "The render pipeline '<name>' cannot be made: <reason>." and answers empty.
std::shared_ptr<Pipeline> refusePipeline(VulkanDeviceImpl& device, std::string_view name, const std::string& reason);

}  // namespace lum::vulkan::detail
