#pragma once
// Checks of a reflected shader module against what the device offers and was made with. Each answers one
// sentence without its final full stop, empty when the shader passes; the caller wraps it into its refusal.
// They keep no state and read only their arguments, so they run on any thread.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "render/vulkan/DeviceOptions.h"
#include "render/vulkan/SpirvModule.h"

namespace lum::vulkan::detail {

// One pair a row of the feature table, in row order: large points, primitive id, barycentrics, clip distance,
// cull distance, fragment stores, vertex stores, 16-bit floats, 16-bit integers, 8-bit integers, 8-bit buffer
// access, 16-bit buffer access, stencil export, layer output.
inline constexpr std::size_t kFeatureRows = 14;
using FeaturePairs = std::array<FeaturePair, kFeatureRows>;

struct StageLimits {
  std::uint32_t maxPerStageDescriptorStorageBuffers = 0;
  std::uint32_t maxPerStageDescriptorSampledImages = 0;
  std::uint32_t maxPerStageDescriptorSamplers = 0;
  std::uint32_t maxPerStageDescriptorInputAttachments = 0;
  std::uint32_t maxPerStageResources = 0;
  std::uint32_t maxPerStageDescriptorAccelerationStructures = 0;
  std::uint32_t maxDescriptorSetSampledImages = 0;
};

// What one stage of a pipeline reads, as the builder counts it.
struct StageUse {
  std::uint32_t storageBuffers = 0;
  std::uint32_t pictures = 0;  // the summed count of its textures
  std::uint32_t samplers = 0;
  std::uint32_t targetsInPlace = 0;
  std::uint32_t rayScenes = 0;
  std::uint32_t targetsDrawn = 0;  // colour targets, for the fragment stage only
};

// Vulkan's shader stage bits, as the subgroup facts hold them.
std::uint32_t stageBit(ShaderStage stage);

std::string checkSubgroups(const SpirvModule& module, ShaderStage stage, const SubgroupFacts& facts,
                           std::string_view deviceName);
std::string checkFeatures(const SpirvModule& module, ShaderStage stage, const FeaturePairs& pairs,
                          std::string_view deviceName);
std::string checkArrays(const SpirvBinding& binding, std::uint32_t slot, std::uint32_t slotsPerStage,
                        const ArrayIndexingFacts& facts, std::string_view deviceName);
std::string checkSamplers(std::uint32_t binding, bool samplerAnisotropy, std::string_view deviceName);
std::string checkLimits(std::string_view stageName, const StageUse& use, std::uint32_t picturesOfAllStages,
                        const StageLimits& limits, std::string_view deviceName);

// Vulkan's ray tracing pipeline and primitive culling are never made here; ray queries need the device's.
std::string checkRayTracing(const SpirvModule& module, bool rayQuery, bool rayQueryOffered,
                            std::string_view deviceName);

// What ray query needs and why this device goes without it, for the refusals of shaders, kernels and scenes
// that trace.
std::string rayQueryText(std::string_view deviceName, bool rayQueryOffered);

}  // namespace lum::vulkan::detail
