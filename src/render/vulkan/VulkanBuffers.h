#pragma once
// The Vulkan side of buffers: what the frame recorder binds, the buffers the render device makes (filled once,
// or rewritten every frame), and the side of buffers the graphics write.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "render/Resources.h"
#include "render/vulkan/AccessRecord.h"
#include "render/vulkan/DeviceState.h"

namespace lum::vulkan::detail {

// The second base of every Vulkan buffer, for the backend only.
class BufferAccess {
 public:
  virtual ~BufferAccess() = default;
  virtual VkBuffer buffer() const = 0;
  virtual std::uint64_t offset() const = 0;
  virtual std::uint64_t size() const = 0;
  virtual void* mapped() const = 0;
  virtual std::uint64_t deviceAddress() const = 0;
  // For a buffer that stands for a ray-traced scene: its top level when built for this frame, else null.
  virtual VkAccelerationStructureKHR structure() const { return VK_NULL_HANDLE; }
  // Not null exactly when the buffer stands for a ray-traced scene.
  virtual const void* scene() const { return nullptr; }

  // The buffer's own shared pointer, so that a frame that reads it back or lists it as written keeps it alive
  // until the frame completes; empty once no one holds it.
  std::shared_ptr<Buffer> keepAlive() const { return self_.lock(); }
  void setSelf(const std::shared_ptr<Buffer>& self) { self_ = self; }

 private:
  std::weak_ptr<Buffer> self_;
};

// The side of buffers that passes and kernels write: the access state the barriers read and update. Each
// removes itself from the device context's tracked set when it is destroyed, before its buffer goes.
class TrackedBuffer {
 public:
  virtual ~TrackedBuffer() = default;
  virtual VkBuffer buffer() const = 0;
  virtual AccessRecord& access() = 0;
  virtual const std::string& label() const = 0;
  // How draws use it when a pass does not declare it written.
  virtual BufferUse drawUse() const = 0;
};

// The draw-read use: indirect, vertex, fragment and index stages reading commands, indices and storage.
BufferUse drawReadUse();

// A buffer filled once at creation and never written again; device-local.
class VulkanBuffer final : public Buffer, public BufferAccess {
 public:
  VulkanBuffer(DeviceState& state, DeviceBuffer record, std::uint64_t length);
  ~VulkanBuffer() override;
  VulkanBuffer(const VulkanBuffer&) = delete;
  VulkanBuffer& operator=(const VulkanBuffer&) = delete;

  std::size_t length() const override { return static_cast<std::size_t>(length_); }
  VkBuffer buffer() const override { return record_.buffer; }
  std::uint64_t offset() const override { return 0; }
  std::uint64_t size() const override { return length_; }
  void* mapped() const override { return nullptr; }
  std::uint64_t deviceAddress() const override { return 0; }

 private:
  DeviceState& state_;
  DeviceBuffer record_;
  std::uint64_t length_;
};

inline constexpr unsigned kDynamicCopies = 3;

// A buffer the processor rewrites every frame: three mapped copies, the current one bound.
class VulkanDynamicBuffer final : public DynamicBuffer, public BufferAccess {
 public:
  VulkanDynamicBuffer(DeviceState& state, std::array<DeviceBuffer, kDynamicCopies> copies, std::uint64_t capacity);
  ~VulkanDynamicBuffer() override;
  VulkanDynamicBuffer(const VulkanDynamicBuffer&) = delete;
  VulkanDynamicBuffer& operator=(const VulkanDynamicBuffer&) = delete;

  std::size_t length() const override { return static_cast<std::size_t>(capacity_); }
  bool update(const void* bytes, std::size_t count) override;
  void frameCompleted() override;
  std::size_t capacity() const override { return static_cast<std::size_t>(capacity_); }
  VkBuffer buffer() const override { return copies_[current_.load()].buffer; }
  std::uint64_t offset() const override { return 0; }
  std::uint64_t size() const override { return capacity_; }
  void* mapped() const override { return nullptr; }
  std::uint64_t deviceAddress() const override { return 0; }

  // The longest an update waits for a copy to come back before it refuses.
  static constexpr unsigned kLongestWaitMilliseconds = 100;

 private:
  bool takeFreeCopy();

  DeviceState& state_;
  std::array<DeviceBuffer, kDynamicCopies> copies_;
  std::uint64_t capacity_;
  std::atomic<std::uint32_t> current_{0};
  std::mutex freeMutex_;
  std::condition_variable copyGivenBack_;
  std::int64_t freeCopies_ = kDynamicCopies;
  std::int64_t waiting_ = 0;
};

// The Vulkan side of a buffer, or null for a buffer of another class.
BufferAccess* bufferAccess(const Buffer& buffer);
// A shared pointer that keeps the buffer alive, taken from the buffer itself; empty for another class of buffer.
std::shared_ptr<Buffer> bufferOwner(const Buffer& buffer);

}  // namespace lum::vulkan::detail
