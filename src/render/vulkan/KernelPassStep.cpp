#include "render/vulkan/KernelPassStep.h"

#include <utility>
#include <vector>

#include "render/vulkan/ComputeDeviceShared.h"
#include "render/vulkan/DispatchScope.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {
namespace {

struct KernelPassStep {
  std::shared_ptr<ComputeShared> shared;
  // The declared targets' pictures live at least as long as the step.
  std::vector<std::shared_ptr<PictureOwner>> owners;
  ComputePassDescription description;
  std::function<void(ComputeScope&)> record;

  bool operator()(VkCommandBuffer commands, FrameRecorder& recorder) const {
    DeviceState& device = shared->device;
    const bool labelled = device.beginLabel != nullptr && device.endLabel != nullptr;
    if (labelled) {
      auto label = vkRecord<VkDebugUtilsLabelEXT>(VK_STRUCTURE_TYPE_DEBUG_UTILS_LABEL_EXT);
      label.pLabelName = description.label.c_str();
      device.beginLabel(commands, &label);
    }
    {
      VulkanComputeScope scope(shared, recorder, commands, description);
      if (record) record(scope);
      scope.finish();
    }
    recorder.keepShared(shared);
    if (labelled) device.endLabel(commands);
    return true;
  }
};

void holdOwners(const std::vector<RenderTarget*>& targets, std::vector<std::shared_ptr<PictureOwner>>& owners) {
  for (RenderTarget* target : targets) {
    if (target == nullptr) continue;
    if (std::shared_ptr<PictureOwner> owner = targetOwner(*target)) owners.push_back(std::move(owner));
  }
}

}  // namespace

void addKernelPassStep(std::shared_ptr<ComputeShared> shared, Frame& frame, ComputePassDescription description,
                       std::function<void(ComputeScope&)> record) {
  std::vector<std::shared_ptr<PictureOwner>> owners;
  holdOwners(description.targetsWritten, owners);
  holdOwners(description.reads, owners);
  addStep(frame, KernelPassStep{std::move(shared), std::move(owners), std::move(description), std::move(record)});
}

}  // namespace lum::vulkan::detail
