#pragma once
// A kernel pipeline: the compute pipeline of one compiled kernel, found by its function name, checked against
// the graphics and the kernels' binding layout before anything is made.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/KernelLayout.h"
#include "render/vulkan/VulkanNewer.h"

namespace lum::vulkan {

namespace detail {
struct DeviceState;
struct ComputeShared;
class KernelSets;
}  // namespace detail

class VulkanComputePipeline final : public ComputePipeline {
 public:
  VulkanComputePipeline(detail::DeviceState& device, std::string name, GridSize group);
  ~VulkanComputePipeline() override;
  VulkanComputePipeline(const VulkanComputePipeline&) = delete;
  VulkanComputePipeline& operator=(const VulkanComputePipeline&) = delete;

  const std::string& name() const override { return name_; }
  GridSize groupSize() const override { return group_; }

  detail::DeviceState& device;
  VkShaderModule shaderModule = VK_NULL_HANDLE;
  VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
  VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
  VkPipeline pipeline = VK_NULL_HANDLE;
  std::vector<KernelBinding> bindings;
  // Its descriptor sets, kept from frame to frame.
  std::shared_ptr<detail::KernelSets> sets;
  bool usesGrid = false;
  bool readsWithoutFormat = false;
  bool writesWithoutFormat = false;

 private:
  std::string name_;
  GridSize group_;
};

namespace detail {

// The kernel's pipeline, or empty with the reason reported once.
std::shared_ptr<ComputePipeline> makeKernelPipeline(ComputeShared& shared, std::string_view name);

// Reports "The kernel '<name>' cannot be used: <reason>."
void refuseKernel(DeviceState& device, std::string_view name, const std::string& reason);

struct GroupRead {
  bool ok = false;
  GridSize group;
};
// The group a compute entry point states, read from the module's words; `why` says why not.
GroupRead readGroupSize(std::span<const std::uint32_t> words, std::string_view entryName, std::string& why);
// Empty when the group fits the graphics, else the reason.
std::string checkGroupSize(const GridSize& group, const ComputeFacts& facts);
// The first capability the device cannot serve, or empty; notes the without-format capabilities.
std::string checkKernelCapabilities(const std::vector<std::uint32_t>& capabilities, const ComputeFacts& facts,
                                    const DeviceState& device, VulkanComputePipeline& pipeline);

}  // namespace detail
}  // namespace lum::vulkan
