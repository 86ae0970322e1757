#pragma once
// One kernel pass recorded into a frame's command buffer: what is bound in each slot, checked as it arrives,
// and dispatches that record only after every binding the kernel declares was checked against the slots and
// the pass's declarations. A fault is reported once per pass and refuses the call; nothing throws.
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/FrameRecorder.h"
#include "render/vulkan/KernelLayout.h"
#include "render/vulkan/KernelPipeline.h"
#include "render/vulkan/Recycler.h"

namespace lum::vulkan {

// Whether kernels of these graphics write, or read, pictures of that Vulkan format without naming it.
bool canWriteWithoutFormat(detail::DeviceState& device, std::uint32_t format);
bool canReadWithoutFormat(detail::DeviceState& device, std::uint32_t format);

}  // namespace lum::vulkan

namespace lum::vulkan::detail {

struct ComputeShared;
struct PictureRecord;
class VulkanStorageBuffer;

// One buffer slot; all zero when empty.
struct BoundBuffer {
  std::shared_ptr<Buffer> owner;
  VkBuffer buffer = VK_NULL_HANDLE;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  bool isBytes = false;
  VkAccelerationStructureKHR builtStructure = VK_NULL_HANDLE;
  // Set exactly when the slot holds a ray-traced scene.
  bool scene = false;
  TrackedBuffer* structureStorage = nullptr;
};

// One texture slot.
struct BoundPicture {
  PictureRecord* picture = nullptr;
  bool writable = false;
  // -1 for the whole picture.
  std::int32_t level = -1;
};

// A kernel's descriptor set a dispatch took, given back to its kernel when the frame is done.
struct TakenSet {
  std::shared_ptr<KernelSets> sets;
  VkDescriptorSet set = VK_NULL_HANDLE;
};

class VulkanComputeScope final : public ComputeScope {
 public:
  VulkanComputeScope(std::shared_ptr<ComputeShared> shared, FrameRecorder& recorder, VkCommandBuffer commands,
                     const ComputePassDescription& pass);

  void setPipeline(const std::shared_ptr<ComputePipeline>& pipeline) override;
  void setBuffer(const std::shared_ptr<Buffer>& buffer, std::uint32_t slot) override;
  void setBufferAt(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset, std::uint32_t slot) override;
  void setBytes(const void* data, std::uint64_t length, std::uint32_t slot) override;
  void setTexture(const TextureReadView& view, std::uint32_t slot) override;
  void setWritableTexture(RenderTarget& target, std::uint32_t slot) override;
  void setTextureLevel(const RenderTarget& target, std::uint32_t level, std::uint32_t slot) override;
  void setWritableTextureLevel(RenderTarget& target, std::uint32_t level, std::uint32_t slot) override;
  void dispatchThreads(GridSize threads) override;
  void dispatchThreadgroups(GridSize groups) override;
  void dispatchThreadgroupsIndirect(const std::shared_ptr<Buffer>& arguments, std::uint64_t offset) override;

  // Hands every descriptor set the pass took back to its kernel once the frame has completed.
  void finish();

 private:
  struct Check;

  // Reports "Compute pass '<label>': <message>.  This is a fault in the program." once per pass.
  void refuse(const std::string& message);
  bool slotInRange(std::uint32_t slot, std::uint32_t limit, const char* kind);
  void setLevel(const RenderTarget& target, std::uint32_t level, std::uint32_t slot, bool writable);
  bool pipelineSet(const char* operation);
  bool prepareDispatch(const char* operation, VulkanStorageBuffer* indirect);
  bool checkBuffer(Check& check, const KernelBinding& binding);
  bool checkArray(Check& check, const KernelBinding& binding);
  bool checkLevel(Check& check, const KernelBinding& binding, const BoundPicture& bound);
  bool checkWhole(Check& check, const KernelBinding& binding, const BoundPicture& bound);
  bool bindDescriptors(Check& check);
  VkDescriptorSet takeSet();
  void pushGrid(std::uint32_t x, std::uint32_t y, std::uint32_t z);
  void noteWrites();

  std::shared_ptr<ComputeShared> shared_;
  DeviceState& device_;
  FrameRecorder& recorder_;
  VkCommandBuffer commands_;
  const ComputePassDescription& pass_;
  std::shared_ptr<VulkanComputePipeline> pipeline_;
  std::array<BoundBuffer, kKernelBufferSlots> buffers_{};
  std::array<BoundPicture, kKernelTextureSlots> textures_{};
  // The lists keep the memory of earlier passes' (few are declared, so they are searched whole).
  ReusedList<std::vector<const Buffer*>> declaredBuffers_;
  ReusedList<std::vector<const PictureRecord*>> declaredTargets_;
  ReusedList<std::vector<const PictureRecord*>> declaredReads_;
  ReusedList<std::vector<TrackedBuffer*>> writtenThisDispatch_;
  ReusedList<std::vector<TakenSet>> taken_;
  std::set<std::string> reported_;
  std::uint32_t dispatchCount_ = 0;
};

}  // namespace lum::vulkan::detail
