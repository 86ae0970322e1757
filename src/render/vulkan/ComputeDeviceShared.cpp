/*
 * Builds the state the compute device and its kernels share, and reads the graphics' kernel limits
 * and subgroup support into facts. readComputeFacts copies the work-group limits and asks the
 * physical device for its subgroup properties through a chained properties query. It ends with
 * checkSubgroups, whose verdict is empty only for compute-stage subgroups of width 32.
 */
#include "render/vulkan/ComputeDeviceShared.h"

#include <utility>

#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {

ComputeShared::ComputeShared(DeviceState& device, std::string shaderFolder)
    : device(device), modules(std::move(shaderFolder)) {}

ComputeFacts readComputeFacts(DeviceState& device) {
  const VkPhysicalDeviceLimits& limits = device.properties.limits;
  ComputeFacts facts;
  facts.maxGroupSize = {limits.maxComputeWorkGroupSize[0], limits.maxComputeWorkGroupSize[1],
                        limits.maxComputeWorkGroupSize[2]};
  facts.maxGroupThreads = limits.maxComputeWorkGroupInvocations;
  facts.maxGroupCount = {limits.maxComputeWorkGroupCount[0], limits.maxComputeWorkGroupCount[1],
                         limits.maxComputeWorkGroupCount[2]};
  facts.maxSharedBytes = limits.maxComputeSharedMemorySize;
  auto subgroups = vkRecord<VkPhysicalDeviceSubgroupProperties>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SUBGROUP_PROPERTIES);
  auto properties = vkRecord<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2);
  // Chaining the subgroup record lets the one properties query fill it as well.
  properties.pNext = &subgroups;
  vkGetPhysicalDeviceProperties2(device.physicalDevice, &properties);
  facts.subgroupSize = subgroups.subgroupSize;
  facts.subgroupsInKernels = (subgroups.supportedStages & VK_SHADER_STAGE_COMPUTE_BIT) != 0;
  facts.subgroupOperations = subgroups.supportedOperations;
  facts.subgroupVerdict = checkSubgroups(facts.subgroupSize, facts.subgroupsInKernels);
  return facts;
}

std::string checkSubgroups(std::uint32_t subgroupSize, bool subgroupsInKernels) {
  if (!subgroupsInKernels) {
    return "these graphics run no SIMD-group (subgroup) operations in a kernel; the effect takes its plain twin";
  }
  // Width 32 is the only width accepted. A width of 64, for example, gets the message naming 64
  // and sends the effect to its plain twin.
  if (subgroupSize == 32) return {};
  return "these graphics run SIMD groups of " + std::to_string(subgroupSize) +
         " threads (Vulkan's subgroupSize), and its sums were written for groups of 32; the effect takes its "
         "plain twin";
}

}  // namespace lum::vulkan::detail
