#pragma once
// A Vulkan create or info record with its structure type set and every other field zero.
#include <vulkan/vulkan.h>

namespace lum::vulkan::detail {

template <typename Record>
Record vkRecord(VkStructureType type) {
  Record record{};
  record.sType = type;
  return record;
}

}  // namespace lum::vulkan::detail
