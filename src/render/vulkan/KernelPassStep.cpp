/*
 * Wraps a kernel pass into a frame step that holds the compute state, the owners of its pictures,
 * the pass description and the recording callback. At submission the step records the pass through
 * a compute scope. When the step is destroyed, the description's grown lists go back to a shared
 * recycler, which reusedComputeDescription draws from.
 */
#include "render/vulkan/KernelPassStep.h"

#include <string>
#include <utility>
#include <vector>

#include "render/vulkan/ComputeDeviceShared.h"
#include "render/vulkan/DispatchScope.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/Recycler.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {
namespace {

using Owners = std::vector<std::shared_ptr<PictureOwner>>;

// A description that goes back to the spares when its last holder is destroyed; one moved from holds no list
// memory and is not kept.
struct KeptDescription {
  ComputePassDescription value;

  explicit KeptDescription(ComputePassDescription description) : value(std::move(description)) {}
  KeptDescription(const KeptDescription&) = default;
  KeptDescription(KeptDescription&&) noexcept = default;
  KeptDescription& operator=(const KeptDescription&) = default;
  KeptDescription& operator=(KeptDescription&&) noexcept = default;
  ~KeptDescription() {
    // A label within the empty string's own capacity, and lists that never allocated, hold nothing
    // worth reusing.
    const bool grown = value.label.capacity() > std::string().capacity() || value.buffersWritten.capacity() != 0 ||
                       value.targetsWritten.capacity() != 0 || value.reads.capacity() != 0;
    if (!grown) return;
    // Cleared before the hand-back, so the next taker gets an empty description that keeps the old
    // capacity.
    value.label.clear();
    value.buffersWritten.clear();
    value.targetsWritten.clear();
    value.reads.clear();
    Recycler<ComputePassDescription>::shared().giveBack(std::move(value));
  }
};

struct KernelPassStep {
  std::shared_ptr<ComputeShared> shared;
  // The declared targets' pictures live at least as long as the step.
  ReusedList<Owners> owners;
  KeptDescription kept;
  std::function<void(ComputeScope&)> record;

  bool operator()(VkCommandBuffer commands, FrameRecorder& recorder) const {
    DeviceState& device = shared->device;
    // Labels are recorded only when both debug-label functions are loaded, so every begin is
    // paired with an end.
    const bool labelled = device.beginLabel != nullptr && device.endLabel != nullptr;
    if (labelled) {
      auto label = vkRecord<VkDebugUtilsLabelEXT>(VK_STRUCTURE_TYPE_DEBUG_UTILS_LABEL_EXT);
      label.pLabelName = kept.value.label.c_str();
      device.beginLabel(commands, &label);
    }
    {
      VulkanComputeScope scope(shared, recorder, commands, kept.value);
      if (record) record(scope);
      scope.finish();
    }
    // Keeps the compute state until the frame completes.
    recorder.keepShared(shared);
    if (labelled) device.endLabel(commands);
    return true;
  }
};

void holdOwners(const std::vector<RenderTarget*>& targets, Owners& owners) {
  for (RenderTarget* target : targets) {
    // Null targets, and targets with no owner, are skipped.
    if (target == nullptr) continue;
    if (std::shared_ptr<PictureOwner> owner = targetOwner(*target)) owners.push_back(std::move(owner));
  }
}

}  // namespace

void addKernelPassStep(std::shared_ptr<ComputeShared> shared, Frame& frame, ComputePassDescription description,
                       std::function<void(ComputeScope&)> record) {
  ReusedList<Owners> owners;
  // The owners are gathered before the description is moved into the step.
  holdOwners(description.targetsWritten, *owners);
  holdOwners(description.reads, *owners);
  addStep(frame, recycledCall(KernelPassStep{std::move(shared), std::move(owners),
                                             KeptDescription(std::move(description)), std::move(record)}));
}

ComputePassDescription reusedComputeDescription() { return Recycler<ComputePassDescription>::shared().take(); }

}  // namespace lum::vulkan::detail
