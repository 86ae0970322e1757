#pragma once
// The road every graphics pipeline and kernel a place asks for takes: recorded under the asking place, made once
// per recipe key however many threads ask while it lives, timed, and logged when slow.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "render/PipelineDescription.h"
#include "render/PipelineRecipe.h"
#include "render/Resources.h"

namespace lum::vulkan {
class ComputePipeline;
}

namespace lum::vulkan::detail {

class VulkanDeviceImpl;

std::shared_ptr<Pipeline> makePipelineTimed(VulkanDeviceImpl& device, std::string_view vertex,
                                            std::string_view fragment, const PipelineSettings& settings);

// A kernel asked of the attached compute device (which makes each kernel once while it lives), recorded under the
// asking place and timed like a pipeline.
std::shared_ptr<ComputePipeline> makeKernelTimed(VulkanDeviceImpl& device, std::string_view name);

// Why a described pipeline is refused before it is made; empty when it may be made.
std::string describedRefusal(const PipelineDescription& description);

// The settings a described pipeline is made with.
PipelineSettings describedSettings(const PipelineDescription& description);

// Makes one recipe of an earlier run on the calling thread, quietly: 0 made, 1 not in this build, 2 refused. What
// it made is let go at once (unless a place holds that pipeline or kernel): what stays is the driver's cache.
std::uint8_t makeRecipeAhead(VulkanDeviceImpl& device, const PipelineRecipe& recipe);

// "graphics: the <what> <name> took <s> seconds to make." when a make took a quarter of a second or more.
void logSlowMake(std::string_view what, std::string_view name, double seconds);

}  // namespace lum::vulkan::detail
