#pragma once
// The buffers a ray scene makes for itself: the plain record of a buffer with a device address (acceleration
// structure builds read their inputs by address), the tracking of the scene's structures and scratch through
// which frames order the graphics' accesses, and the device buffer of a mesh that a kernel deforms.
#include <cstdint>
#include <memory>
#include <string>

#include "render/Resources.h"
#include "render/vulkan/DeviceState.h"
#include "render/vulkan/VulkanBuffers.h"

namespace lum::vulkan {

// A buffer the ray scene made, with its device address. A plain record: whoever made it destroys it.
struct RayBuffer {
  detail::DeviceBuffer device;
  std::uint64_t deviceAddress = 0;
  // The size the buffer was made with.
  std::uint64_t bufferBytes = 0;

  bool made() const { return device.buffer != VK_NULL_HANDLE; }
  void* mapped() const { return device.memory.mapped; }
};

// How draws use a buffer that holds an acceleration structure: both shader stages trace it.
detail::BufferUse structureDrawUse();

// The tracking of a buffer the scene owns: a bottom or top level's storage, or a slot's scratch.
class TrackedStorage final : public detail::TrackedBuffer {
 public:
  TrackedStorage(detail::DeviceState& state, VkBuffer buffer, std::string name, bool holdsStructure);
  ~TrackedStorage() override;
  TrackedStorage(const TrackedStorage&) = delete;
  TrackedStorage& operator=(const TrackedStorage&) = delete;

  VkBuffer buffer() const override { return buffer_; }
  detail::AccessRecord& access() override { return state_; }
  const std::string& label() const override { return name_; }
  detail::BufferUse drawUse() const override;

 private:
  detail::DeviceState& device_;
  VkBuffer buffer_;
  std::string name_;
  bool holdsStructure_;
  detail::AccessRecord state_;
};

std::unique_ptr<TrackedStorage> makeTrackedStorage(detail::DeviceState& state, const RayBuffer& record,
                                                   std::string name, bool holdsStructure);

// The device-local vertices of a mesh a kernel deforms; shared with the effects that bind it.
class DeformBuffer final : public Buffer, public detail::BufferAccess, public detail::TrackedBuffer {
 public:
  DeformBuffer(detail::DeviceState& state, RayBuffer record, std::uint64_t bytes, std::string name);
  ~DeformBuffer() override;
  DeformBuffer(const DeformBuffer&) = delete;
  DeformBuffer& operator=(const DeformBuffer&) = delete;

  std::size_t length() const override { return static_cast<std::size_t>(bytes_); }
  VkBuffer buffer() const override { return record_.device.buffer; }
  std::uint64_t offset() const override { return 0; }
  std::uint64_t size() const override { return bytes_; }
  void* mapped() const override { return nullptr; }
  std::uint64_t deviceAddress() const override { return record_.deviceAddress; }
  detail::AccessRecord& access() override { return state_; }
  const std::string& label() const override { return name_; }
  detail::BufferUse drawUse() const override { return detail::drawReadUse(); }

  const RayBuffer& record() const { return record_; }

 private:
  detail::DeviceState& device_;
  RayBuffer record_;
  std::uint64_t bytes_;
  std::string name_;
  detail::AccessRecord state_;
};

}  // namespace lum::vulkan
