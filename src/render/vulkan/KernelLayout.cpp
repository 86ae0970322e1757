/*
 * Checks the bindings reflected from a kernel's module against the fixed kernel layout, building
 * the kept binding records and the matching descriptor-set-layout entries side by side.
 * checkKernelBindings walks the bindings once: push constants first, then the set and array rules,
 * then the descriptor type for the binding's class. bindingClassOf and slotOf map binding numbers
 * to classes and slots for the checks and the messages. Whether an array overlaps other pictures
 * is judged only after every binding has been accepted.
 */
#include "render/vulkan/KernelLayout.h"

#include "render/vulkan/DeviceState.h"
#include "render/vulkan/ShaderChecks.h"

namespace lum::vulkan::detail {
namespace {

// Bindings 160 + 8 and 160 + 9: the device's samplers 8 and 9, which take pixel coordinates.
constexpr std::uint32_t kSamplerByPixels0 = 168;
constexpr std::uint32_t kSamplerByPixels1 = 169;

std::string resourceText(const SpirvBinding& binding) {
  std::string text(resourceKindName(binding.kind));
  if (!binding.name.empty()) text += " '" + binding.name + "'";
  return text;
}

std::string arrayRefusal(const SpirvBinding& binding, const DeviceState& device) {
  // Arrays are taken only among the texture bindings 32 to 95; a buffer or sampler array is
  // refused whatever its count.
  if (binding.binding < kKernelFirstTexture || binding.binding >= kKernelFirstTexture + kKernelTextureSlots) {
    return "it declares " + resourceText(binding) +
           " as an array; only pictures a kernel reads are taken as arrays here";
  }
  const std::uint32_t first = binding.binding - kKernelFirstTexture;
  // Widened so that the sum cannot wrap. An array of 8 at binding 90 starts at slot 58 and would
  // end at slot 65, past the last slot, 63.
  if (std::uint64_t{first} + binding.count > kKernelTextureSlots) {
    return "it declares " + resourceText(binding) + " as an array of " + std::to_string(binding.count) +
           " from [[texture(" + std::to_string(first) + ")]], past a kernel's 64 slots (VulkanComputeBindings, " +
           "LUM_VK_KERNEL_TEXTURES)";
  }
  return checkArrays(binding, first, kKernelTextureSlots, device.facts.arrayIndexing, device.facts.deviceName);
}

// The descriptor type of an accepted binding, or the refusal in `why`.
VkDescriptorType descriptorTypeOf(const SpirvBinding& binding, KernelBinding& kept, const DeviceState& device,
                                  std::string& why) {
  const std::string at = " at binding " + std::to_string(binding.binding);
  // The class decides which kinds fit. A kind outside its class, or class 3, sets `why` and falls
  // through to VK_DESCRIPTOR_TYPE_MAX_ENUM, which the caller ignores once `why` is set.
  switch (kept.bindingClass) {
    case 0:
      if (binding.kind == ResourceKind::StorageBuffer) return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
      if (binding.kind == ResourceKind::RayScene) {
        // A ray scene is never treated as written, whatever the reflection said.
        kept.written = false;
        return VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR;
      }
      why = "it declares " + resourceText(binding) + at +
            ", where VulkanComputeBindings places a kernel's buffers (StructuredBuffer or RWStructuredBuffer)";
      break;
    case 1:
      if (binding.kind == ResourceKind::WritableTexture) {
        kept.written = true;
        return VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
      }
      if (binding.kind == ResourceKind::Texture) return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
      why = "it declares " + resourceText(binding) + at +
            ", where VulkanComputeBindings places a kernel's textures (Texture2D or RWTexture2D)";
      break;
    case 2:
      if (binding.kind == ResourceKind::Sampler) {
        // A sampler in the sampler class must still pass checkSamplers; its refusal becomes `why`.
        why = checkSamplers(binding.binding, device.facts.samplerAnisotropy, device.facts.deviceName);
        if (why.empty()) return VK_DESCRIPTOR_TYPE_SAMPLER;
        break;
      }
      why = "it declares " + resourceText(binding) + at + ", where the samplers are";
      break;
    default:
      why = "it declares " + resourceText(binding) + at +
            ", which no part of render/vulkan/VulkanComputeBindings fills";
  }
  return VK_DESCRIPTOR_TYPE_MAX_ENUM;
}

KernelBinding keptBinding(const SpirvBinding& binding) {
  KernelBinding kept;
  kept.binding = binding.binding;
  kept.bindingClass = bindingClassOf(binding.binding);
  kept.kind = binding.kind;
  kept.written = binding.written;
  kept.name = binding.name;
  for (std::uint32_t sampler : binding.samplers) {
    const bool byPixels = sampler == kSamplerByPixels0 || sampler == kSamplerByPixels1;
    (byPixels ? kept.sampledByPixels : kept.sampledNormalized) = true;
  }
  kept.volume = binding.dim == 2;
  kept.count = binding.count;
  return kept;
}

// Compares every array with every other picture binding, so the cost grows with the square of the
// count. An array of 3 at slot 4 owns slots 4 to 6, so a picture at slot 5 is refused.
std::string arraySlotsRefusal(const std::vector<KernelBinding>& bindings) {
  for (const KernelBinding& array : bindings) {
    if (array.count <= 1) continue;
    const std::uint32_t first = slotOf(array.binding);
    const std::uint32_t last = first + array.count - 1;
    for (const KernelBinding& other : bindings) {
      if (&other == &array || other.bindingClass != 1) continue;
      const std::uint32_t slot = slotOf(other.binding);
      if (slot < first || slot > last) continue;
      return "it declares a picture at [[texture(" + std::to_string(slot) + ")]], inside its array of " +
             std::to_string(array.count) + " at [[texture(" + std::to_string(first) + ")]] to [[texture(" +
             std::to_string(last) + ")]]; an array's slots are its own";
    }
  }
  return {};
}

}  // namespace

std::uint8_t bindingClassOf(std::uint32_t binding) {
  // Bindings 96 to 159, and any past the samplers, fall into class 3.
  if (binding < kKernelBufferSlots) return 0;
  if (binding < kKernelFirstTexture + kKernelTextureSlots) return 1;
  if (binding >= kKernelFirstSampler && binding < kKernelFirstSampler + kSamplerCount) return 2;
  return 3;
}

std::uint32_t slotOf(std::uint32_t binding) {
  switch (bindingClassOf(binding)) {
    case 0: return binding;
    case 1: return binding - kKernelFirstTexture;
    case 2: return binding - kKernelFirstSampler;
    // Class 3 bindings give slot 0.
    default: return 0;
  }
}

KernelLayout checkKernelBindings(const std::vector<SpirvBinding>& reflected, const DeviceState& device) {
  KernelLayout layout;
  for (const SpirvBinding& binding : reflected) {
    if (binding.kind == ResourceKind::PushConstants) {
      // A second push-constant block ends the check at once. The first only marks that the grid is
      // used and adds no layout entry.
      if (layout.usesGrid) {
        layout.refusal = "it declares two push-constant blocks; the grid (VulkanComputeBindings) is the only one";
        return layout;
      }
      layout.usesGrid = true;
      continue;
    }
    if (!binding.hasBinding || binding.set != 0) {
      layout.refusal = "it declares " + resourceText(binding) +
                       " without a binding in set 0 (render/vulkan/VulkanComputeBindings)";
      return layout;
    }
    if (binding.count != 1) {
      layout.refusal = arrayRefusal(binding, device);
      if (!layout.refusal.empty()) return layout;
    }
    KernelBinding kept = keptBinding(binding);
    // The refusal is written straight into the layout, so a non-empty refusal from any step is
    // what the caller sees.
    const VkDescriptorType type = descriptorTypeOf(binding, kept, device, layout.refusal);
    if (!layout.refusal.empty()) return layout;
    VkDescriptorSetLayoutBinding entry{};
    entry.binding = binding.binding;
    entry.descriptorType = type;
    entry.descriptorCount = binding.count;
    entry.stageFlags = VK_SHADER_STAGE_COMPUTE_BIT;
    // The device's fixed sampler for this slot is built into the layout as an immutable sampler.
    // Vulkan reads the pointer into device.samplers when the set layout is created.
    if (type == VK_DESCRIPTOR_TYPE_SAMPLER) entry.pImmutableSamplers = &device.samplers[slotOf(binding.binding)];
    layout.bindings.push_back(std::move(kept));
    layout.layoutBindings.push_back(entry);
  }
  // Runs only once every binding has passed, and may still refuse with the bindings already
  // listed.
  layout.refusal = arraySlotsRefusal(layout.bindings);
  return layout;
}

}  // namespace lum::vulkan::detail
