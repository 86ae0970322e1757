#include <utility>

#include "render/vulkan/EncodeScope.h"
#include "render/vulkan/FrameRecorder.h"

namespace lum::vulkan::detail {

DeviceState& VulkanEncodeScope::device() const { return frame_.recorder.context(); }

// Each distinct text once per pass: a refused draw in a loop costs one line.
void VulkanEncodeScope::report(const std::string& text) {
  if (!reported_.insert(text).second) return;
  device().refuse("In the pass '" + pass_.label + "': " + text);
}

void VulkanEncodeScope::refuseDraw(const std::string& text) {
  device().drawsRefused.fetch_add(1);
  report(text);
}

// Byte blocks go into the frame's uniform memory by the frame's own rule (aligned, never split across blocks).
bool VulkanEncodeScope::placeBytes(const void* bytes, std::uint64_t length, BufferSlot& slot) {
  VkBuffer buffer = VK_NULL_HANDLE;
  std::uint64_t offset = 0;
  if (!frame_.recorder.stage(bytes, length, buffer, offset)) return false;
  slot = {buffer, offset, length, VK_NULL_HANDLE, false};
  needsBinding_ = true;
  return true;
}

void VulkanEncodeScope::keep(std::shared_ptr<void> object) { frame_.recorder.keepShared(std::move(object)); }

}  // namespace lum::vulkan::detail
