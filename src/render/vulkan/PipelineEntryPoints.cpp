// The render device's pipeline operations: each request becomes a PipelineSettings and goes the one road of
// makePipelineTimed; the kept cache and the list of pipelines asked are read here too.
#include "render/PipelineDescription.h"
#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/KernelScope.h"
#include "render/vulkan/PipelineCacheFile.h"
#include "render/vulkan/PipelineMaking.h"
#include "render/vulkan/VulkanDeviceImpl.h"

namespace lum::vulkan::detail {

std::shared_ptr<Pipeline> VulkanDeviceImpl::createPipeline(std::string_view vertex, std::string_view fragment,
                                                           PixelFormat colour, bool depth, bool blend, bool stencil,
                                                           bool additive, std::uint32_t samples) {
  PipelineSettings settings;
  settings.colors = {colour};
  settings.depth = depth;
  settings.blend = blend;
  settings.stencil = stencil;
  // Additive counts only when blending is on, so asking for additive without blend gives an
  // unblended pipeline.
  settings.additive = additive && blend;
  settings.samples = samples;
  return makePipelineTimed(*this, vertex, fragment, settings);
}

// The ceiling becomes tessLevel; stencil, samples and additive keep PipelineSettings' defaults.
std::shared_ptr<Pipeline> VulkanDeviceImpl::createTessellationPipeline(std::string_view vertex,
                                                                       std::string_view fragment, PixelFormat colour,
                                                                       bool depth, std::uint32_t ceiling, bool blend) {
  PipelineSettings settings;
  settings.colors = {colour};
  settings.depth = depth;
  settings.blend = blend;
  settings.tessellated = true;
  settings.tessLevel = ceiling;
  return makePipelineTimed(*this, vertex, fragment, settings);
}

std::shared_ptr<Pipeline> VulkanDeviceImpl::createMultiTargetPipeline(std::string_view vertex,
                                                                      std::string_view fragment,
                                                                      std::span<const PixelFormat> colours) {
  // Refused here, before makePipelineTimed, so an empty target list is never recorded as asked.
  if (colours.empty()) {
    state->refuse(
        "A pipeline was asked for that writes to no targets at all, which would draw nowhere, so it was refused.  "
        "This is a fault in the program.");
    return nullptr;
  }
  PipelineSettings settings;
  settings.colors.assign(colours.begin(), colours.end());
  return makePipelineTimed(*this, vertex, fragment, settings);
}

// Always refuses, whatever is passed; only the fragment name is used, and only for the report.
std::shared_ptr<Pipeline> VulkanDeviceImpl::createTablePipeline(std::string_view, std::string_view fragment,
                                                                PixelFormat, std::span<const FunctionTable>) {
  state->refuse("'" + std::string(fragment) +
                "' asks for tables of functions, which Vulkan does not have in a draw.  The effect that needed it "
                "cannot be drawn this way.");
  return nullptr;
}

// With no tables in a draw, tablesCompiledWhole answering true tells callers the translator has
// resolved them, which is why describedRefusal refuses a description that still carries tables.
bool VulkanDeviceImpl::hasFunctionTables() const { return false; }

bool VulkanDeviceImpl::tablesCompiledWhole() const { return true; }

bool VulkanDeviceImpl::hasFunction(std::string_view name) { return modules.has(name); }

std::shared_ptr<Pipeline> VulkanDeviceImpl::createDescribedPipeline(const PipelineDescription& description) {
  // A refused description is reported and answers null without reaching makePipelineTimed, so it
  // is not recorded as asked.
  if (std::string refusal = describedRefusal(description); !refusal.empty()) {
    state->refuse(refusal);
    return nullptr;
  }
  return makePipelineTimed(*this, description.vertex, description.fragment, describedSettings(description));
}

std::shared_ptr<KernelPipeline> VulkanDeviceImpl::makeKernel(std::string_view name) {
  // makeKernelTimed calls compute() without checking it, so this check must come first.
  if (compute() == nullptr) {
    state->refuse("The kernel '" + std::string(name) +
                  "' was asked for, and this device has no kernels (no compute device attached: "
                  "VulkanDevice::attachCompute); the effect that asked goes without it.");
    return nullptr;
  }
  // The attached compute device makes kernels; this device records the request and hands out the handle.
  return wrapKernel(makeKernelTimed(*this, name));
}

// This device has no kernel tables, so callers always get null.
std::shared_ptr<KernelPipeline> VulkanDeviceImpl::makeKernelTable() { return nullptr; }

const KeptCache& VulkanDeviceImpl::keptCache() const { return state->keptCache; }

std::uint64_t VulkanDeviceImpl::pipelineCacheSize() const { return pipelineCacheSizeOf(*state); }

// listSum goes into the file header at offset 40 unchanged, and checkKeptCache hands it back on
// the next run.
std::vector<std::byte> VulkanDeviceImpl::pipelineCacheFile(std::uint64_t listSum) const {
  return pipelineCacheFileOf(*state, listSum);
}

void VulkanDeviceImpl::setAskingPlace(std::string place) { pipelines.setAskingPlace(std::move(place)); }

// Every request recorded by makePipelineTimed and makeKernelTimed, kernels included.
std::vector<PipelineRecipe> VulkanDeviceImpl::pipelinesAsked() const { return pipelines.asked(); }

// Answers 0 when the pipeline is made, 1 when its shaders are not in this build or no compute
// device is attached, and 2 when it is refused or the device is lost.
std::uint8_t VulkanDeviceImpl::makeAhead(const PipelineRecipe& recipe) { return makeRecipeAhead(*this, recipe); }

}  // namespace lum::vulkan::detail
