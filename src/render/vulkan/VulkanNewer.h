/*
 * Fills in one newer extension's structures and values, the Vulkan 1.4 feature record, and the
 * layer-settings extension, each behind the guard the real header would define, so one definition
 * exists whichever header is present. The structures must match the registry layout field for
 * field, because drivers read and write them through pNext chains by layout, not by name.
 */
#pragma once
// The few Vulkan structures and values newer than this machine's headers (1.3.239) that the backend uses,
// declared from the Vulkan registry's published definitions. Each block stands only while the headers lack it,
// so newer headers take over without a change here.
#include <vulkan/vulkan.h>

#ifndef VK_KHR_dynamic_rendering_local_read
// Defining the guard as the real header does lets other code test for the extension with #ifdef
// the same way under old and new headers.
#define VK_KHR_dynamic_rendering_local_read 1
#define VK_KHR_DYNAMIC_RENDERING_LOCAL_READ_EXTENSION_NAME "VK_KHR_dynamic_rendering_local_read"
// Cast from the registry's numbers because the old header's enum has no such enumerators; a wrong
// number makes the driver skip or misread the chained record.
inline constexpr VkStructureType VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DYNAMIC_RENDERING_LOCAL_READ_FEATURES_KHR =
    static_cast<VkStructureType>(1000232000);
inline constexpr VkStructureType VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_LOCATION_INFO_KHR =
    static_cast<VkStructureType>(1000232001);
inline constexpr VkStructureType VK_STRUCTURE_TYPE_RENDERING_INPUT_ATTACHMENT_INDEX_INFO_KHR =
    static_cast<VkStructureType>(1000232002);
inline constexpr VkImageLayout VK_IMAGE_LAYOUT_RENDERING_LOCAL_READ_KHR = static_cast<VkImageLayout>(1000232000);

// pNext is non-const here because a features query writes into the chain; the attachment records
// below are only read and take const pNext.
typedef struct VkPhysicalDeviceDynamicRenderingLocalReadFeaturesKHR {
  VkStructureType sType;
  void* pNext;
  VkBool32 dynamicRenderingLocalRead;
} VkPhysicalDeviceDynamicRenderingLocalReadFeaturesKHR;

typedef struct VkRenderingAttachmentLocationInfoKHR {
  VkStructureType sType;
  const void* pNext;
  uint32_t colorAttachmentCount;
  const uint32_t* pColorAttachmentLocations;
} VkRenderingAttachmentLocationInfoKHR;

typedef struct VkRenderingInputAttachmentIndexInfoKHR {
  VkStructureType sType;
  const void* pNext;
  uint32_t colorAttachmentCount;
  const uint32_t* pColorAttachmentInputIndices;
  // These are pointers, unlike the colour array's count, so each can be left null.
  const uint32_t* pDepthInputAttachmentIndex;
  const uint32_t* pStencilInputAttachmentIndex;
} VkRenderingInputAttachmentIndexInfoKHR;

// Only the function pointer type is declared; no prototype is declared here, so the command has to
// be fetched at run time through the device's proc address.
typedef void(VKAPI_PTR* PFN_vkCmdSetRenderingInputAttachmentIndicesKHR)(
    VkCommandBuffer commandBuffer, const VkRenderingInputAttachmentIndexInfoKHR* pInputAttachmentIndexInfo);
#endif

#ifndef VK_VERSION_1_4
// The VK_VERSION_1_4 guard is never defined here, so other code testing it still sees the headers
// as older.
inline constexpr VkStructureType VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_4_FEATURES =
    static_cast<VkStructureType>(55);

// Members follow the registry's order; adding, dropping or reordering one shifts every later flag
// the driver writes.
typedef struct VkPhysicalDeviceVulkan14Features {
  VkStructureType sType;
  void* pNext;
  VkBool32 globalPriorityQuery;
  VkBool32 shaderSubgroupRotate;
  VkBool32 shaderSubgroupRotateClustered;
  VkBool32 shaderFloatControls2;
  VkBool32 shaderExpectAssume;
  VkBool32 rectangularLines;
  VkBool32 bresenhamLines;
  VkBool32 smoothLines;
  VkBool32 stippledRectangularLines;
  VkBool32 stippledBresenhamLines;
  VkBool32 stippledSmoothLines;
  VkBool32 vertexAttributeInstanceRateDivisor;
  VkBool32 vertexAttributeInstanceRateZeroDivisor;
  VkBool32 indexTypeUint8;
  VkBool32 dynamicRenderingLocalRead;
  VkBool32 maintenance5;
  VkBool32 maintenance6;
  VkBool32 pipelineProtectedAccess;
  VkBool32 pipelineRobustness;
  VkBool32 hostImageCopy;
  VkBool32 pushDescriptor;
} VkPhysicalDeviceVulkan14Features;
#endif

#ifndef VK_EXT_layer_settings
#define VK_EXT_layer_settings 1
#define VK_EXT_LAYER_SETTINGS_EXTENSION_NAME "VK_EXT_layer_settings"
inline constexpr VkStructureType VK_STRUCTURE_TYPE_LAYER_SETTINGS_CREATE_INFO_EXT =
    static_cast<VkStructureType>(1000496000);

// The MAX_ENUM entry keeps the enum 32 bits wide, as in the C header.
typedef enum VkLayerSettingTypeEXT {
  VK_LAYER_SETTING_TYPE_BOOL32_EXT = 0,
  VK_LAYER_SETTING_TYPE_INT32_EXT = 1,
  VK_LAYER_SETTING_TYPE_INT64_EXT = 2,
  VK_LAYER_SETTING_TYPE_UINT32_EXT = 3,
  VK_LAYER_SETTING_TYPE_UINT64_EXT = 4,
  VK_LAYER_SETTING_TYPE_FLOAT32_EXT = 5,
  VK_LAYER_SETTING_TYPE_FLOAT64_EXT = 6,
  VK_LAYER_SETTING_TYPE_STRING_EXT = 7,
  VK_LAYER_SETTING_TYPE_MAX_ENUM_EXT = 0x7FFFFFFF
} VkLayerSettingTypeEXT;

// pValues points at valueCount values of the kind named by type; the strings and values are
// borrowed and must outlive the call that reads them.
typedef struct VkLayerSettingEXT {
  const char* pLayerName;
  const char* pSettingName;
  VkLayerSettingTypeEXT type;
  uint32_t valueCount;
  const void* pValues;
} VkLayerSettingEXT;

// Chained through pNext into instance creation; settingCount is the length of pSettings.
typedef struct VkLayerSettingsCreateInfoEXT {
  VkStructureType sType;
  const void* pNext;
  uint32_t settingCount;
  const VkLayerSettingEXT* pSettings;
} VkLayerSettingsCreateInfoEXT;
#endif
