#pragma once
// Buffers kernels write: device-local, complete and fenced when made, their access state tracked from frame to
// frame so that each use after a write is ordered by a barrier.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "render/Resources.h"
#include "render/vulkan/AccessRecord.h"
#include "render/vulkan/DeviceState.h"
#include "render/vulkan/VulkanBuffers.h"

namespace lum::vulkan::detail {

struct ComputeShared;

class VulkanStorageBuffer final : public Buffer, public BufferAccess, public TrackedBuffer {
 public:
  VulkanStorageBuffer(DeviceState& device, DeviceBuffer record, std::uint64_t length, std::string name);
  // Leaves the device's tracked set before its buffer goes.
  ~VulkanStorageBuffer() override;
  VulkanStorageBuffer(const VulkanStorageBuffer&) = delete;
  VulkanStorageBuffer& operator=(const VulkanStorageBuffer&) = delete;

  std::size_t length() const override { return static_cast<std::size_t>(length_); }
  VkBuffer buffer() const override { return record_.buffer; }
  std::uint64_t offset() const override { return 0; }
  std::uint64_t size() const override { return length_; }
  void* mapped() const override { return nullptr; }
  std::uint64_t deviceAddress() const override { return 0; }
  AccessRecord& access() override { return state_; }
  const std::string& label() const override { return name_; }
  BufferUse drawUse() const override { return drawReadUse(); }

 private:
  DeviceState& device_;
  DeviceBuffer record_;
  std::uint64_t length_;
  std::string name_;
  AccessRecord state_;
};

// A storage buffer filled with `data`, or zeros without; empty on refusal (reported) or for no bytes.
std::shared_ptr<Buffer> makeStorageBuffer(ComputeShared& shared, const void* data, std::size_t bytes);

}  // namespace lum::vulkan::detail
