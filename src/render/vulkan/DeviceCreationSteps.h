#pragma once
// The feature records device creation asks and enables, and the steps that turn them into facts; shared by
// creation and the kept-cache step.
#include <cstdint>
#include <string>
#include <vector>

#include "render/vulkan/DeviceState.h"

namespace lum::vulkan::detail {

// The optional device extensions listed by the chosen graphics.
struct DeviceExtensions {
  bool at14 = false;
  bool localRead = false;
  bool ray = false;
  bool barycentric = false;
  bool stencilExport = false;
  bool atomicFloat = false;
  bool present = false;
};

// Which optional records a feature chain holds.
struct ChainParts {
  bool present = false;
  bool atomicFloat = false;
  bool barycentric = false;
  bool ray = false;
  bool v14 = false;
  bool localRead = false;
};

// Every feature record the device asks or enables, linked head first in the order Vulkan is asked.
struct FeatureChain {
  VkPhysicalDeviceFeatures2 features{};
  VkPhysicalDevicePresentWaitFeaturesKHR presentWait{};
  VkPhysicalDevicePresentIdFeaturesKHR presentId{};
  VkPhysicalDeviceShaderAtomicFloatFeaturesEXT atomicFloat{};
  VkPhysicalDeviceFragmentShaderBarycentricFeaturesKHR barycentric{};
  VkPhysicalDeviceVulkan11Features v11{};
  VkPhysicalDeviceVulkan12Features v12{};
  VkPhysicalDeviceAccelerationStructureFeaturesKHR acceleration{};
  VkPhysicalDeviceRayQueryFeaturesKHR rayQuery{};
  VkPhysicalDeviceVulkan13Features v13{};
  VkPhysicalDeviceVulkan14Features v14{};
  VkPhysicalDeviceDynamicRenderingLocalReadFeaturesKHR localRead{};

  FeatureChain();
  // Sets every record's structure type and links the parts asked for.
  void link(const ChainParts& parts);
};

// The parts asked of the driver: every record whose extension is listed.
ChainParts offeredChain(const DeviceExtensions& extensions);
// The parts handed to device creation: only what is in use.
ChainParts deviceChain(const DeviceFacts& facts, const DeviceExtensions& extensions);

// Fills the facts from the chosen device's properties, the features it offers and the options.
void fillFacts(DeviceState& state, const DeviceOptions& options, const DeviceExtensions& extensions,
               const FeatureChain& offered);
// The features to enable, from the facts and what is offered.
FeatureChain enabledFeatures(const DeviceFacts& facts, const DeviceExtensions& extensions,
                             const FeatureChain& offered);
std::vector<const char*> deviceExtensions(const DeviceState& state, const DeviceExtensions& extensions);

// Major, minor and patch in decimal joined by points.
std::string versionText(std::uint32_t version);

}  // namespace lum::vulkan::detail
