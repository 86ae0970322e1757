#pragma once
// The backend's graphics pipeline: shader modules, layouts and the settings it was made with, and one Vulkan
// pipeline a pair of primitive kind and fill mode, made the first time a draw asks for it.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "render/PipelineRecipe.h"
#include "render/Resources.h"
#include "render/vulkan/DeviceState.h"
#include "render/vulkan/SpirvModule.h"

namespace lum::vulkan::detail {

// Classes of the draw binding layout: where in set 0 each kind of resource sits.
enum class BindingClass : std::uint8_t {
  VertexBuffers = 0,
  FragmentBuffers = 1,
  VertexPictures = 2,
  FragmentPictures = 3,
  Samplers = 4,
  TargetsInPlace = 5,
  TessellationFactors = 6,
};

// One binding number a pipeline uses, as every stage that declares it declares it.
struct ReflectedBinding {
  std::uint32_t binding = 0;
  BindingClass bindingClass = BindingClass::VertexBuffers;
  ResourceKind kind = ResourceKind::Unbound;  // as the last stage declaring it gives it
  std::uint32_t stages = 0;                   // Vulkan stage bits
  std::string name;
  std::uint32_t count = 1;
  bool compared = false;
  bool unnormalizedSampler = false;  // sampled through the pixel-coordinate samplers (bindings 168, 169)
  bool otherSampler = false;
  bool written = false;
};

struct StageModule {
  VkShaderModule module = VK_NULL_HANDLE;
  std::string entry;
};

// Primitive kinds of a draw.
inline constexpr std::uint8_t kTriangles = 0, kLines = 1, kPoints = 2, kTriangleStrip = 3;

class VulkanPipeline final : public Pipeline {
 public:
  VulkanPipeline(DeviceState& state, std::string name);
  ~VulkanPipeline() override;
  VulkanPipeline(const VulkanPipeline&) = delete;
  VulkanPipeline& operator=(const VulkanPipeline&) = delete;

  // The Vulkan pipeline for that primitive kind and fill mode (wireframe 1 draws edges), made and kept the first
  // time; null when the driver refused it, now and on every later ask.
  VkPipeline variant(std::uint8_t primitive, std::uint8_t wireframe);
  // How many Vulkan pipelines were made so far: each costs a whole compile of the shaders.
  std::size_t variantsMade();

  DeviceState& state;
  const std::string name;  // vertex function, "/", fragment function
  StageModule vertex, fragment, control, evaluation;
  VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
  VkPipelineLayout layout = VK_NULL_HANDLE;
  PipelineSettings settings;
  std::vector<ReflectedBinding> bindings;  // in binding order
  std::uint32_t readInPlaceMask = 0;       // bit N: the fragment function reads colour target N in place
  bool usesPointSize = false;

 private:
  VkPipeline makeVariant(std::uint8_t primitive, std::uint8_t wireframe);

  std::mutex mutex_;
  std::map<std::pair<std::uint8_t, std::uint8_t>, VkPipeline> variants_;
};

}  // namespace lum::vulkan::detail
