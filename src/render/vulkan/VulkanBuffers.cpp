/*
 * Implements the backend's buffers. A VulkanBuffer owns one device buffer and destroys it along
 * with itself. A VulkanDynamicBuffer rotates through kDynamicCopies mapped copies: update takes
 * one from a free count guarded by freeMutex_, writes the next copy in the rotation and makes it
 * current, and frameCompleted gives one back when a frame completes, waking an update that waits.
 * bufferAccess and bufferOwner reach the Vulkan side of any Buffer.
 */
#include "render/vulkan/VulkanBuffers.h"

#include <chrono>
#include <cstring>
#include <string>

namespace lum::vulkan::detail {

BufferUse drawReadUse() {
  return {VK_PIPELINE_STAGE_2_DRAW_INDIRECT_BIT | VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT |
              VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_2_INDEX_INPUT_BIT,
          VK_ACCESS_2_INDIRECT_COMMAND_READ_BIT | VK_ACCESS_2_INDEX_READ_BIT | VK_ACCESS_2_SHADER_STORAGE_READ_BIT};
}

VulkanBuffer::VulkanBuffer(DeviceState& state, DeviceBuffer record, std::uint64_t length)
    : state_(state), record_(record), length_(length) {}

VulkanBuffer::~VulkanBuffer() { state_.destroyBuffer(record_); }

VulkanDynamicBuffer::VulkanDynamicBuffer(DeviceState& state, std::array<DeviceBuffer, kDynamicCopies> copies,
                                         std::uint64_t capacity)
    : state_(state), copies_(copies), capacity_(capacity) {}

VulkanDynamicBuffer::~VulkanDynamicBuffer() {
  for (DeviceBuffer& copy : copies_) state_.destroyBuffer(copy);
}

bool VulkanDynamicBuffer::takeFreeCopy() {
  std::unique_lock lock(freeMutex_);
  if (freeCopies_ == 0) {
    // The copies come back from the completion handlers of frames, which may run on this very thread: waiting
    // without a limit could wait for ever, so the wait is bounded and the update refused after it.
    ++waiting_;
    copyGivenBack_.wait_for(lock, std::chrono::milliseconds(kLongestWaitMilliseconds),
                            [this] { return freeCopies_ > 0; });
    --waiting_;
    if (freeCopies_ == 0) return false;
  }
  // Reached either with a copy already free or after the wait saw one come back.
  --freeCopies_;
  return true;
}

bool VulkanDynamicBuffer::update(const void* bytes, std::size_t count) {
  // A null or empty update is turned down without a refusal message.
  if (!bytes || count == 0) return false;
  // Checked before a copy is taken, so an oversize update uses up no copy.
  if (count > capacity_) {
    state_.refuse(std::to_string(count) + " bytes were offered to a per-frame buffer that holds " +
                  std::to_string(capacity_) +
                  ", so the update was refused and whatever it feeds keeps its previous contents this frame.  This is "
                  "a fault in the program: the buffer was made too small for what the effect grew to need.");
    return false;
  }
  if (!takeFreeCopy()) {
    state_.refuse("A per-frame buffer of " + std::to_string(capacity_) + " bytes had all " +
                  std::to_string(kDynamicCopies) + " copies in frames that have not completed, and none came back in " +
                  std::to_string(kLongestWaitMilliseconds) +
                  " ms, so the update was refused and whatever it feeds keeps its previous contents this frame.  This "
                  "is a fault in the program: each update is given back by frameCompleted once its frame completes.");
    return false;
  }
  // With current 2 and three copies, the write goes to copy 0. current_ is stored only after the
  // bytes are in, so buffer() switches to a fully written copy.
  const std::uint32_t next = (current_.load() + 1) % kDynamicCopies;
  std::memcpy(copies_[next].memory.mapped, bytes, count);
  current_.store(next);
  return true;
}

void VulkanDynamicBuffer::frameCompleted() {
  {
    std::lock_guard lock(freeMutex_);
    // freeCopies_ never rises past kDynamicCopies; an extra return is refused and the count is
    // kept.
    if (freeCopies_ >= kDynamicCopies) {
      state_.refuse(
          "A per-frame buffer was given back more copies than it lent, and kept its count.  This is a fault in the "
          "program: frameCompleted answers one successful update each.");
      return;
    }
    ++freeCopies_;
    if (waiting_ == 0) return;
  }
  // Notified after the lock is dropped, and only when an update counted itself as waiting.
  copyGivenBack_.notify_one();
}

BufferAccess* bufferAccess(const Buffer& buffer) {
  // A cross-cast from Buffer to the separate BufferAccess base; null when the object has no such
  // base.
  return dynamic_cast<BufferAccess*>(const_cast<Buffer*>(&buffer));
}

std::shared_ptr<Buffer> bufferOwner(const Buffer& buffer) {
  const BufferAccess* access = bufferAccess(buffer);
  // Empty both for a buffer of another class and for one whose owners are all gone.
  return access ? access->keepAlive() : nullptr;
}

}  // namespace lum::vulkan::detail
