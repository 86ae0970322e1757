/*
 * Works out what the chosen physical device offers, decides from that and the caller's options
 * what the program will use, and builds the feature chain and extension list that device creation
 * passes on. FeatureChain keeps one record per Vulkan feature structure, and link() threads pNext
 * through only the records a ChainParts asks for. offeredChain picks records from the device's
 * extension list for the query. fillFacts turns the queried chain and the options into
 * DeviceFacts. enabledFeatures, deviceChain and deviceExtensions then ask only for what those
 * facts settled. The facts must be filled before the last three are called.
 */
#include "render/vulkan/DeviceCreationSteps.h"

#include <algorithm>
#include <vector>

#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {
namespace {

constexpr std::uint32_t kQuadBit = VK_SUBGROUP_FEATURE_QUAD_BIT;

// Gives {offered and wanted, offered and not wanted}. Offered true and wanted false gives {false,
// true}, which records a feature the options withheld; a feature not offered gives {false, false}.
FeaturePair pairOf(bool offered, bool wanted) { return {offered && wanted, offered && !wanted}; }

// One Properties2 query with the driver and Vulkan 1.1 records chained behind it.
void readProperties(DeviceState& state, DeviceFacts& facts) {
  auto driver = vkRecord<VkPhysicalDeviceDriverProperties>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES);
  auto v11 = vkRecord<VkPhysicalDeviceVulkan11Properties>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_PROPERTIES);
  driver.pNext = &v11;
  auto properties = vkRecord<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2);
  properties.pNext = &driver;
  vkGetPhysicalDeviceProperties2(state.physicalDevice, &properties);
  facts.driverText = std::string{driver.driverName} + " " + driver.driverInfo;
  facts.subgroups.supportedOperations = v11.subgroupSupportedOperations;
  facts.subgroups.supportedStages = v11.subgroupSupportedStages;
  facts.subgroups.quadOperationsInAllStages = v11.subgroupQuadOperationsInAllStages != VK_FALSE;
  facts.subgroupSize = v11.subgroupSize;
}

// Called only when ray queries are on, since the acceleration-structure record needs its
// extension.
void readRayProperties(DeviceState& state, DeviceFacts& facts) {
  auto acceleration = vkRecord<VkPhysicalDeviceAccelerationStructurePropertiesKHR>(
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ACCELERATION_STRUCTURE_PROPERTIES_KHR);
  auto properties = vkRecord<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2);
  properties.pNext = &acceleration;
  vkGetPhysicalDeviceProperties2(state.physicalDevice, &properties);
  facts.maxInstances = acceleration.maxInstanceCount;
  facts.maxPrimitives = acceleration.maxPrimitiveCount;
  facts.scratchAlignment = acceleration.minAccelerationStructureScratchOffsetAlignment;
  facts.maxStageStructures = acceleration.maxPerStageDescriptorAccelerationStructures;
}

// A period of zero or NaN fails the > test and means no timestamps. A family index outside the
// list also gives 0, and valid bits are capped at 64.
std::uint32_t timestampBitsOf(const DeviceState& state) {
  if (!(state.properties.limits.timestampPeriod > 0.0f)) return 0;
  std::uint32_t count = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(state.physicalDevice, &count, nullptr);
  std::vector<VkQueueFamilyProperties> families(count);
  vkGetPhysicalDeviceQueueFamilyProperties(state.physicalDevice, &count, families.data());
  if (state.queueFamily >= count) return 0;
  return std::min<std::uint32_t>(families[state.queueFamily].timestampValidBits, 64);
}

// True when the format can be a depth/stencil attachment with optimal tiling.
bool drawsStencilInto(VkPhysicalDevice device, VkFormat format) {
  VkFormatProperties properties{};
  vkGetPhysicalDeviceFormatProperties(device, format, &properties);
  return (properties.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT) != 0;
}

}  // namespace

// With no parts the chain is features, then v11, v12, v13.
FeatureChain::FeatureChain() { link({}); }

// Sets every sType and rewires pNext on each call, so a chain can be linked again for a different
// use. Parts present and ray give features, presentWait, presentId, v11, v12, acceleration,
// rayQuery, v13. v14 and localRead never both appear, since the 1.4 record carries the same
// feature; the closing null cuts off records linked by an earlier call.
void FeatureChain::link(const ChainParts& parts) {
  features.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
  presentWait.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PRESENT_WAIT_FEATURES_KHR;
  presentId.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PRESENT_ID_FEATURES_KHR;
  atomicFloat.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SHADER_ATOMIC_FLOAT_FEATURES_EXT;
  barycentric.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FRAGMENT_SHADER_BARYCENTRIC_FEATURES_KHR;
  v11.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_FEATURES;
  v12.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES;
  acceleration.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ACCELERATION_STRUCTURE_FEATURES_KHR;
  rayQuery.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_QUERY_FEATURES_KHR;
  v13.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES;
  v14.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_4_FEATURES;
  localRead.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DYNAMIC_RENDERING_LOCAL_READ_FEATURES_KHR;
  void** tail = &features.pNext;
  const auto append = [&tail](auto& record) {
    *tail = &record;
    tail = &record.pNext;
  };
  if (parts.present) {
    append(presentWait);
    append(presentId);
  }
  if (parts.atomicFloat) append(atomicFloat);
  if (parts.barycentric) append(barycentric);
  append(v11);
  append(v12);
  if (parts.ray) {
    append(acceleration);
    append(rayQuery);
  }
  append(v13);
  if (parts.v14) {
    append(v14);
  } else if (parts.localRead) {
    append(localRead);
  }
  *tail = nullptr;
}

// The chain for the query follows what the device lists.
ChainParts offeredChain(const DeviceExtensions& extensions) {
  return {extensions.present, extensions.atomicFloat, extensions.barycentric, extensions.ray, extensions.at14,
          extensions.localRead};
}

// The chain for creation follows the facts, and links the local-read record only below 1.4.
ChainParts deviceChain(const DeviceFacts& facts, const DeviceExtensions& extensions) {
  return {facts.presentWait, facts.atomicFloatAdd, facts.barycentrics.enabled, facts.rayQuery, extensions.at14,
          !extensions.at14 && facts.localRead};
}

// Needs the physical device and properties in the state and the offered chain already queried. It
// also sets state.stencilFormat: S8 alone if it can be drawn into, else D24S8 if it can, else
// D32S8 without a check.
void fillFacts(DeviceState& state, const DeviceOptions& options, const DeviceExtensions& extensions,
               const FeatureChain& offered) {
  DeviceFacts& facts = state.facts;
  const VkPhysicalDeviceProperties& properties = state.properties;
  const VkPhysicalDeviceLimits& limits = properties.limits;
  const VkPhysicalDeviceFeatures& base = offered.features.features;
  facts.deviceName = properties.deviceName;
  facts.apiVersion = properties.apiVersion;
  facts.vendorId = properties.vendorID;
  facts.isCpu = properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU;
  facts.maxImageSide = limits.maxImageDimension2D;
  facts.subTexelBits = limits.subTexelPrecisionBits;
  facts.fillModeNonSolid = base.fillModeNonSolid;
  facts.depthBiasClamp = base.depthBiasClamp;
  facts.multiDrawIndirect = base.multiDrawIndirect;
  facts.drawIndirectFirstInstance = base.drawIndirectFirstInstance;
  facts.astcLdr = base.textureCompressionASTC_LDR;
  facts.astcHdr = offered.v13.textureCompressionASTC_HDR;
  facts.stencilAttachment8 = drawsStencilInto(state.physicalDevice, VK_FORMAT_S8_UINT);
  facts.samplerAnisotropy = base.samplerAnisotropy;
  facts.tessellation = base.tessellationShader;
  facts.maxTessellationLevel = limits.maxTessellationGenerationLevel;
  facts.alphaToOne = base.alphaToOne;
  // At 1.4 the core record answers; below it, the extension must be listed and its record must say
  // yes.
  facts.localReadOffered = extensions.at14 ? offered.v14.dynamicRenderingLocalRead != VK_FALSE
                                           : extensions.localRead && offered.localRead.dynamicRenderingLocalRead;
  facts.localRead = facts.localReadOffered && options.useLocalRead;
  if (facts.localRead) facts.localReadSource = extensions.at14 ? "Vulkan 1.4" : "VK_KHR_dynamic_rendering_local_read";
  facts.showsInWindow = state.surface != VK_NULL_HANDLE;
  facts.presentWait = extensions.present && offered.presentId.presentId && offered.presentWait.presentWait;
  facts.timestampBits = timestampBitsOf(state);
  facts.timestamps = facts.timestampBits != 0;
  readProperties(state, facts);
  // quadWithheld records whether the bit was there before it is cleared.
  if (!options.useQuadOperations) {
    facts.subgroups.quadWithheld = (facts.subgroups.supportedOperations & kQuadBit) != 0;
    facts.subgroups.supportedOperations &= ~kQuadBit;
    facts.subgroups.quadOperationsInAllStages = false;
  }
  // Needs both extension features plus the device addresses and 64-bit integers that ray queries
  // depend on.
  facts.rayQueryOffered = extensions.ray && offered.acceleration.accelerationStructure && offered.rayQuery.rayQuery &&
                          offered.v12.bufferDeviceAddress && base.shaderInt64;
  facts.rayQuery = facts.rayQueryOffered && options.useRayQuery;
  if (facts.rayQuery) readRayProperties(state, facts);
  const bool dynamicOffered = base.shaderSampledImageArrayDynamicIndexing;
  const bool nonUniformOffered = offered.v12.shaderSampledImageArrayNonUniformIndexing;
  facts.arrayIndexing.dynamicIndexing = dynamicOffered && options.useArrayIndexing;
  facts.arrayIndexing.nonUniformIndexing = nonUniformOffered && options.useArrayIndexing;
  // Set when either kind of indexing was offered and the options turned indexing off.
  facts.arrayIndexing.arrayIndexingWithheld = (dynamicOffered || nonUniformOffered) && !options.useArrayIndexing;
  facts.largePoints = pairOf(base.largePoints, options.useLargePoints);
  facts.primitiveId = pairOf(base.geometryShader, options.usePrimitiveId);
  facts.barycentrics = pairOf(extensions.barycentric && offered.barycentric.fragmentShaderBarycentric,
                              options.useBarycentrics);
  facts.clipDistance = pairOf(base.shaderClipDistance, options.useClipDistance);
  facts.cullDistance = pairOf(base.shaderCullDistance, options.useClipDistance);
  facts.fragmentStores = pairOf(base.fragmentStoresAndAtomics, options.useDrawStores);
  facts.vertexStores = pairOf(base.vertexPipelineStoresAndAtomics, options.useDrawStores);
  facts.halfFloats = pairOf(offered.v12.shaderFloat16, options.useHalfFloats);
  facts.shortInts = pairOf(base.shaderInt16, options.useShortInts);
  facts.byteInts = pairOf(offered.v12.shaderInt8, options.useByteInts);
  facts.byteBuffers = pairOf(offered.v12.storageBuffer8BitAccess && offered.v12.uniformAndStorageBuffer8BitAccess,
                             options.useByteBuffers);
  facts.shortBuffers = pairOf(offered.v11.storageBuffer16BitAccess && offered.v11.uniformAndStorageBuffer16BitAccess,
                              options.useShortBuffers);
  facts.stencilExport = pairOf(extensions.stencilExport, options.useStencilExport);
  facts.layerOutput = pairOf(offered.v12.shaderOutputLayer, options.useLayerOutput);
  if (facts.largePoints.enabled) {
    facts.pointSizeMin = limits.pointSizeRange[0];
    facts.pointSizeMax = limits.pointSizeRange[1];
    facts.pointSizeGranularity = limits.pointSizeGranularity;
  }
  facts.atomicFloatAdd = extensions.atomicFloat && offered.atomicFloat.shaderBufferFloat32AtomicAdd;
  if (facts.stencilAttachment8) {
    state.stencilFormat = VK_FORMAT_S8_UINT;
  } else if (drawsStencilInto(state.physicalDevice, VK_FORMAT_D24_UNORM_S8_UINT)) {
    state.stencilFormat = VK_FORMAT_D24_UNORM_S8_UINT;
  } else {
    state.stencilFormat = VK_FORMAT_D32_SFLOAT_S8_UINT;
  }
}

// Features the options choose follow the facts. Tessellation, multi-draw indirect, depth bias
// clamp, non-solid fill, alpha to one, anisotropy and ASTC are asked for exactly as offered.
// Synchronization2 and dynamic rendering are always on, since readFeatures refused devices without
// them.
FeatureChain enabledFeatures(const DeviceFacts& facts, const DeviceExtensions& extensions,
                             const FeatureChain& offered) {
  FeatureChain on;
  VkPhysicalDeviceFeatures& base = on.features.features;
  const VkPhysicalDeviceFeatures& given = offered.features.features;
  base.geometryShader = facts.primitiveId.enabled;
  base.largePoints = facts.largePoints.enabled;
  base.shaderClipDistance = facts.clipDistance.enabled;
  base.shaderCullDistance = facts.cullDistance.enabled;
  base.fragmentStoresAndAtomics = facts.fragmentStores.enabled;
  base.vertexPipelineStoresAndAtomics = facts.vertexStores.enabled;
  base.shaderInt16 = facts.shortInts.enabled;
  base.shaderSampledImageArrayDynamicIndexing = facts.arrayIndexing.dynamicIndexing;
  base.shaderInt64 = facts.rayQuery;
  base.tessellationShader = given.tessellationShader;
  base.multiDrawIndirect = given.multiDrawIndirect;
  base.drawIndirectFirstInstance = given.drawIndirectFirstInstance;
  base.depthBiasClamp = given.depthBiasClamp;
  base.fillModeNonSolid = given.fillModeNonSolid;
  base.alphaToOne = given.alphaToOne;
  base.samplerAnisotropy = given.samplerAnisotropy;
  base.textureCompressionASTC_LDR = given.textureCompressionASTC_LDR;
  on.presentWait.presentWait = facts.presentWait;
  on.presentId.presentId = facts.presentWait;
  on.atomicFloat.shaderBufferFloat32AtomicAdd = facts.atomicFloatAdd;
  on.barycentric.fragmentShaderBarycentric = facts.barycentrics.enabled;
  on.v11.storageBuffer16BitAccess = facts.shortBuffers.enabled;
  on.v11.uniformAndStorageBuffer16BitAccess = facts.shortBuffers.enabled;
  on.v11.shaderDrawParameters = offered.v11.shaderDrawParameters;
  on.v12.storageBuffer8BitAccess = facts.byteBuffers.enabled;
  on.v12.uniformAndStorageBuffer8BitAccess = facts.byteBuffers.enabled;
  on.v12.shaderFloat16 = facts.halfFloats.enabled;
  on.v12.shaderInt8 = facts.byteInts.enabled;
  on.v12.shaderSampledImageArrayNonUniformIndexing = facts.arrayIndexing.nonUniformIndexing;
  on.v12.shaderOutputLayer = facts.layerOutput.enabled;
  on.v12.bufferDeviceAddress = facts.rayQuery;
  on.v12.scalarBlockLayout = offered.v12.scalarBlockLayout;
  on.acceleration.accelerationStructure = facts.rayQuery;
  on.rayQuery.rayQuery = facts.rayQuery;
  on.v13.synchronization2 = VK_TRUE;
  on.v13.dynamicRendering = VK_TRUE;
  on.v13.textureCompressionASTC_HDR = offered.v13.textureCompressionASTC_HDR;
  on.v13.maintenance4 = offered.v13.maintenance4;
  // Written only at 1.4; below it the extension's record below carries the feature, and
  // deviceChain links only one of the two.
  if (extensions.at14) on.v14.dynamicRenderingLocalRead = facts.localRead;
  on.localRead.dynamicRenderingLocalRead = facts.localRead;
  return on;
}

// Swap chain only with a surface; the local-read extension only below 1.4, where local read is not
// core.
std::vector<const char*> deviceExtensions(const DeviceState& state, const DeviceExtensions& extensions) {
  const DeviceFacts& facts = state.facts;
  std::vector<const char*> names;
  if (state.surface != VK_NULL_HANDLE) names.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
  if (facts.localRead && !extensions.at14) names.push_back(VK_KHR_DYNAMIC_RENDERING_LOCAL_READ_EXTENSION_NAME);
  if (facts.rayQuery) {
    names.push_back(VK_KHR_ACCELERATION_STRUCTURE_EXTENSION_NAME);
    names.push_back(VK_KHR_RAY_QUERY_EXTENSION_NAME);
    names.push_back(VK_KHR_DEFERRED_HOST_OPERATIONS_EXTENSION_NAME);
  }
  if (facts.barycentrics.enabled) names.push_back(VK_KHR_FRAGMENT_SHADER_BARYCENTRIC_EXTENSION_NAME);
  if (facts.stencilExport.enabled) names.push_back(VK_EXT_SHADER_STENCIL_EXPORT_EXTENSION_NAME);
  if (facts.atomicFloatAdd) names.push_back(VK_EXT_SHADER_ATOMIC_FLOAT_EXTENSION_NAME);
  if (facts.presentWait) {
    names.push_back(VK_KHR_PRESENT_ID_EXTENSION_NAME);
    names.push_back(VK_KHR_PRESENT_WAIT_EXTENSION_NAME);
  }
  return names;
}

}  // namespace lum::vulkan::detail
