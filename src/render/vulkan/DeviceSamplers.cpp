/*
 * Builds the create info for each fixed sampler slot and creates the samplers on the device.
 * samplerInfo starts every slot from one shared base (linear filtering, nearest mip selection,
 * clamp to edge, no comparison, transparent black border, no anisotropy). Each case then changes
 * only the fields that set its slot apart. Slot 0 and any slot past 15 keep the base unchanged.
 * makeSamplers walks the slots in order, stores each handle in state.samplers, names it, and stops
 * at the first failure.
 */
#include "render/vulkan/DeviceSamplers.h"

#include <string>

#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {
namespace {

// The base never sets maxLod, so only slots that call allLevels raise it to this value, which is
// high enough that no mip level is cut off.
constexpr float kAllLevels = 1000.0f;

void addressAll(VkSamplerCreateInfo& info, VkSamplerAddressMode mode) {
  info.addressModeU = mode;
  info.addressModeV = mode;
  info.addressModeW = mode;
}

// Adds linear blending between mip levels and lifts maxLod; slots that skip this keep nearest mip
// selection and the record's initial maxLod.
void allLevels(VkSamplerCreateInfo& info) {
  info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
  info.maxLod = kAllLevels;
}

}  // namespace

VkSamplerCreateInfo samplerInfo(unsigned slot, bool anisotropy) {
  auto info = vkRecord<VkSamplerCreateInfo>(VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO);
  info.magFilter = VK_FILTER_LINEAR;
  info.minFilter = VK_FILTER_LINEAR;
  info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
  addressAll(info, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE);
  // Only slots 10 to 12 turn compareEnable on and replace this operation; in every other slot it
  // is unused.
  info.compareOp = VK_COMPARE_OP_ALWAYS;
  info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
  info.maxAnisotropy = 1.0f;
  // Each case edits the base above. For example, slot 6 blends across all mip levels and repeats
  // on all three axes, while slot 15 repeats along U only and still clamps V and W to the edge.
  switch (slot) {
    case 1:
      info.magFilter = VK_FILTER_NEAREST;
      info.minFilter = VK_FILTER_NEAREST;
      break;
    case 2: addressAll(info, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER); break;
    case 3:
      allLevels(info);
      addressAll(info, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER);
      break;
    case 4: allLevels(info); break;
    case 5: addressAll(info, VK_SAMPLER_ADDRESS_MODE_REPEAT); break;
    case 6:
      allLevels(info);
      addressAll(info, VK_SAMPLER_ADDRESS_MODE_REPEAT);
      break;
    case 7: addressAll(info, VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT); break;
    // Slots 8 and 9 keep the base's clamp to edge and nearest mip selection, which Vulkan requires
    // of samplers with unnormalized coordinates.
    case 8: info.unnormalizedCoordinates = VK_TRUE; break;
    case 9:
      info.magFilter = VK_FILTER_NEAREST;
      info.minFilter = VK_FILTER_NEAREST;
      info.unnormalizedCoordinates = VK_TRUE;
      break;
    case 10:
      info.compareEnable = VK_TRUE;
      info.compareOp = VK_COMPARE_OP_LESS;
      break;
    case 11:
      info.compareEnable = VK_TRUE;
      info.compareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
      break;
    case 12:
      info.compareEnable = VK_TRUE;
      info.compareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
      addressAll(info, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER);
      // Outside the picture the compared value reads as 1.0, so a reference depth between 0 and 1
      // passes the LESS_OR_EQUAL test there.
      info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
      break;
    case 13:
    case 14:
      allLevels(info);
      // Filtering is 8x anisotropic only when the caller passes true; otherwise maxAnisotropy
      // stays 1.0 and anisotropy is off.
      info.anisotropyEnable = anisotropy ? VK_TRUE : VK_FALSE;
      info.maxAnisotropy = anisotropy ? 8.0f : 1.0f;
      // Slot 14 is slot 13 with repeat addressing in place of clamp to edge.
      if (slot == 14) addressAll(info, VK_SAMPLER_ADDRESS_MODE_REPEAT);
      break;
    case 15: info.addressModeU = VK_SAMPLER_ADDRESS_MODE_REPEAT; break;
    default: break;
  }
  return info;
}

bool makeSamplers(DeviceState& state) {
  for (unsigned slot = 0; slot < kSamplerCount; ++slot) {
    // Anisotropy follows the device's facts, so slots 13 and 14 enable it only where the device
    // reports support.
    const VkSamplerCreateInfo info = samplerInfo(slot, state.facts.samplerAnisotropy);
    if (vkCreateSampler(state.device, &info, nullptr, &state.samplers[slot]) != VK_SUCCESS) {
      // Clears only the failed slot; samplers of earlier slots keep their handles in
      // state.samplers.
      state.samplers[slot] = VK_NULL_HANDLE;
      return false;
    }
    // The name carries the slot number, for example "sampler 12".
    state.nameObject(VK_OBJECT_TYPE_SAMPLER, reinterpret_cast<std::uint64_t>(state.samplers[slot]),
                     "sampler " + std::to_string(slot));
  }
  return true;
}

}  // namespace lum::vulkan::detail
