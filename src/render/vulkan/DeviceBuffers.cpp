// The render device's buffers: filled once, rewritten every frame, or written by the graphics.
#include <cstring>
#include <string>

#include "render/vulkan/Barriers.h"
#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/VulkanBuffers.h"
#include "render/vulkan/VulkanDeviceImpl.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {
namespace {

// Static buffers are read as index and storage data, are written by the upload copy, and may be
// copied from.
constexpr VkBufferUsageFlags kBufferUsage = VK_BUFFER_USAGE_INDEX_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT |
                                            VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
// Per-frame slots are written by the CPU through their mapping, so they lack the
// transfer-destination use.
constexpr VkBufferUsageFlags kDynamicUsage =
    VK_BUFFER_USAGE_INDEX_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT;

// Copies the whole staged length, then a barrier makes the copy's write visible to reads in any
// stage that come later.
void recordUpload(VkCommandBuffer commands, VkBuffer staging, VkBuffer target, std::uint64_t length) {
  const VkBufferCopy copy{0, 0, length};
  vkCmdCopyBuffer(commands, staging, target, 1, &copy);
  recordBufferBarrier(commands, target,
                      {true, VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT,
                       VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, VK_ACCESS_2_MEMORY_READ_BIT});
}

// Hands the made buffer a shared pointer to itself before it is returned to anyone.
template <typename Made>
std::shared_ptr<Made> withSelf(std::shared_ptr<Made> buffer) {
  buffer->setSelf(buffer);
  return buffer;
}

}  // namespace

std::shared_ptr<Buffer> VulkanDeviceImpl::createBuffer(const void* data, std::size_t length) {
  // A null or empty source, or a lost device, gives no buffer and no message.
  if (!data || length == 0 || state->lost.load()) return nullptr;
  const std::uint64_t limit = state->properties.limits.maxStorageBufferRange;
  const std::string size = std::to_string(length);
  // The length is checked against the storage range because the buffer carries the storage use; a
  // length one byte past the limit is refused.
  if (length > limit) {
    state->refuse("A buffer of " + size + " bytes was asked for, and these graphics read at most " +
                  std::to_string(limit) +
                  " bytes of one buffer, so it was refused.  This is a fault in the program: the geometry must be "
                  "split.");
    return nullptr;
  }
  DeviceBuffer record;
  if (!state->makeBuffer(length, kBufferUsage, MemoryKind::DeviceLocal, record, "A buffer of " + size + " bytes")) {
    return nullptr;
  }
  // The record is device-local, so the bytes are written into a mapped upload buffer and the GPU
  // copies them over.
  DeviceBuffer staging;
  if (!state->makeBuffer(length, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, MemoryKind::Upload, staging,
                         "Staging for a buffer")) {
    state->destroyBuffer(record);
    return nullptr;
  }
  std::memcpy(staging.memory.mapped, data, length);
  const bool uploaded = state->runOnce(
      [&](VkCommandBuffer commands) { recordUpload(commands, staging.buffer, record.buffer, length); },
      "Uploading a buffer");
  // Staging is freed on both outcomes; on failure the record goes too, so nothing is left half
  // made.
  state->destroyBuffer(staging);
  if (!uploaded) {
    state->destroyBuffer(record);
    return nullptr;
  }
  state->nameObject(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<std::uint64_t>(record.buffer),
                    "buffer of " + size + " bytes");
  return withSelf(std::make_shared<VulkanBuffer>(*state, record, length));
}

std::shared_ptr<DynamicBuffer> VulkanDeviceImpl::createDynamicBuffer(std::size_t length) {
  if (length == 0 || state->lost.load()) return nullptr;
  // Value-initialized so the cleanup below can pass every slot, including ones not yet made, to
  // destroyBuffer.
  std::array<DeviceBuffer, kDynamicCopies> copies{};
  for (unsigned i = 0; i < kDynamicCopies; ++i) {
    const std::string label =
        "Slot " + std::to_string(i) + " of a per-frame buffer of " + std::to_string(length) + " bytes";
    if (!state->makeBuffer(length, kDynamicUsage, MemoryKind::Upload, copies[i], label)) {
      for (DeviceBuffer& made : copies) state->destroyBuffer(made);
      return nullptr;
    }
    // Each slot starts zeroed, so a read before any write sees zeros.
    std::memset(copies[i].memory.mapped, 0, length);
  }
  return withSelf(std::make_shared<VulkanDynamicBuffer>(*state, copies, length));
}

std::shared_ptr<Buffer> VulkanDeviceImpl::createStorageBuffer(const void* data, std::size_t length) {
  // Storage buffers are made by the attached compute device; without one there is a refusal
  // message and no buffer.
  ComputeDevice* kernels = compute();
  if (!kernels) {
    state->refuse(
        "A buffer the graphics write was asked for, and this device has no kernels to make one (no compute device "
        "attached: VulkanDevice::attachCompute); the effect that asked goes without it.");
    return nullptr;
  }
  // Without data the kernels clear the buffer on the GPU, so a large zeroed buffer costs no upload.
  return kernels->createStorageBuffer(data, length);
}

}  // namespace lum::vulkan::detail
