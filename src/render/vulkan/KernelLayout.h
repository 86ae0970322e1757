#pragma once
// The one binding layout of every kernel (VulkanComputeBindings), shared with the kernels' sources: set 0,
// buffer slot i at binding i (0 to 31), texture slot i at binding 32 + i (0 to 63), sampler i at binding 160 + i
// (the device's fixed sampler i), and at most one push-constant block, the dispatch grid of 16 bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "render/vulkan/SpirvModule.h"
#include "render/vulkan/VulkanNewer.h"

namespace lum::vulkan {

namespace detail {
struct DeviceState;
}

inline constexpr std::uint32_t kKernelBufferSlots = 32;
inline constexpr std::uint32_t kKernelTextureSlots = 64;
inline constexpr std::uint32_t kKernelFirstTexture = 32;
inline constexpr std::uint32_t kKernelFirstSampler = 160;
inline constexpr std::uint32_t kKernelGridBytes = 16;

// One binding a kernel declares and the layout accepts.
struct KernelBinding {
  std::uint32_t binding = 0;
  // 0 buffers, 1 textures, 2 samplers.
  std::uint8_t bindingClass = 0;
  ResourceKind kind = ResourceKind::StorageBuffer;
  bool written = false;
  std::string name;
  // Sampled through the device's samplers 8 or 9, which take pixel coordinates; through any other.
  bool sampledByPixels = false;
  bool sampledNormalized = false;
  bool volume = false;
  std::uint32_t count = 1;
};

// A kernel's accepted bindings with their descriptor-set-layout side, or the first refusal.
struct KernelLayout {
  std::vector<KernelBinding> bindings;
  std::vector<VkDescriptorSetLayoutBinding> layoutBindings;
  bool usesGrid = false;
  // Empty when every binding was accepted.
  std::string refusal;
};

namespace detail {

// The class of a binding number: 0 buffers, 1 textures, 2 samplers, 3 none.
std::uint8_t bindingClassOf(std::uint32_t binding);
// The slot index messages and the scope use.
std::uint32_t slotOf(std::uint32_t binding);

// Checks each reflected binding against the layout, in the module's order; the first failure ends it.
KernelLayout checkKernelBindings(const std::vector<SpirvBinding>& reflected, const DeviceState& device);

}  // namespace detail
}  // namespace lum::vulkan
