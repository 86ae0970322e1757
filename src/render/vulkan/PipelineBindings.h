#pragma once
// The binding layout of a draw: every resource a shader function declares sits in descriptor set 0 at a
// binding fixed by its kind and stage (the shader header VulkanBindings with its LUM_VK_ macros).
//   0-15, 180-195   vertex buffers      storage buffers or ray scenes, vertex function
//   16-31, 196-211  fragment buffers    storage buffers or ray scenes, fragment function
//   32-95           vertex pictures     textures, vertex function
//   96-159          fragment pictures   textures, fragment function
//   160-175         samplers            the device's fixed samplers, either function
//   176-179         targets read in place, fragment function (slot N is colour target N)
//   212             tessellation factors, the built-in control function of a tessellated draw only
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/vulkan/DeviceOptions.h"
#include "render/vulkan/PipelineObject.h"
#include "render/vulkan/SpirvModule.h"

namespace lum::vulkan::detail {

inline constexpr std::uint32_t kTexturesPerStage = 64;
inline constexpr std::uint32_t kFirstSamplerBinding = 160;

// One stage whose resources are laid out: its function's name, module and Vulkan stage bit.
struct LaidStage {
  std::string_view function;
  const SpirvModule* module = nullptr;
  std::uint32_t stageBit = 0;
};

// What the layout reads of the device and the pipeline.
struct LayoutFacts {
  std::string_view deviceName;
  bool samplerAnisotropy = false;
  bool localRead = false;
  std::string localReadSentence;  // why reading a target in place cannot be had, when it cannot
  ArrayIndexingFacts arrayIndexing;
  std::uint32_t colourTargets = 0;
};

struct LaidOut {
  std::vector<ReflectedBinding> bindings;  // in binding order
  std::uint32_t readInPlaceMask = 0;
};

// The binding entries of the stages, or nothing with `why` set to the refusal's reason.
std::optional<LaidOut> layOutBindings(std::span<const LaidStage> stages, const LayoutFacts& facts,
                                      std::string& why);

}  // namespace lum::vulkan::detail
