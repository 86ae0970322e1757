#pragma once
// What the caller wishes of the Vulkan device, the messages it gets back, and what the chosen graphics are and
// may do.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace lum::vulkan {

class WindowSurface;

enum class MessageKind : std::uint8_t { Note = 0, Warning = 1, Error = 2 };
enum class MessageSource : std::uint8_t { Validation = 0, Driver = 1, Backend = 2 };

struct DeviceMessage {
  MessageKind kind = MessageKind::Note;
  MessageSource source = MessageSource::Backend;
  // The layer's message id name; empty for the backend's own messages.
  std::string id;
  std::string text;
};

struct DeviceOptions {
  std::string shaderFolder;
  // Name filter for the graphics; empty takes every device.
  std::string graphicsName;
  bool exactName = false;
  // Without a name filter, devices of type CPU are eligible.
  bool allowCpuGraphics = false;
  // Which of the best-scored eligible devices to take, 0 the first.
  std::uint32_t graphicsIndex = 0;
  bool validation = false;
  bool synchronisationChecks = false;
  bool shaderAccessChecks = false;
  bool useLocalRead = true;
  bool useQuadOperations = true;
  bool useRayQuery = true;
  bool useArrayIndexing = true;
  bool useLargePoints = true;
  bool usePrimitiveId = true;
  bool useBarycentrics = true;
  bool useClipDistance = true;
  bool useDrawStores = true;
  bool useHalfFloats = true;
  bool useShortInts = true;
  bool useByteInts = true;
  bool useByteBuffers = true;
  bool useShortBuffers = true;
  bool useStencilExport = true;
  bool useLayerOutput = true;
  // 0 asks for Vulkan 1.4; 1.3 or lower asks for 1.3; anything above 1.3 asks for 1.4.
  std::uint32_t apiVersion = 0;
  // The window the device must be able to show in; null makes a device that cannot present.
  WindowSurface* window = nullptr;
  // The whole pipeline cache file read at start; may be empty. Read only while the device is made.
  std::span<const std::byte> keptPipelineCache;
  // Where the device's messages go instead of standard error; called from any thread that uses the device.
  std::function<void(const DeviceMessage&)> onMessage;
};

namespace detail {

struct SubgroupFacts {
  std::uint32_t supportedOperations = 0;
  std::uint32_t supportedStages = 0;
  bool quadOperationsInAllStages = false;
  // The quad operations were offered and this device was made without them.
  bool quadWithheld = false;
};

struct ArrayIndexingFacts {
  bool dynamicIndexing = false;
  bool nonUniformIndexing = false;
  bool arrayIndexingWithheld = false;
};

// `enabled`: offered and asked for; `withheld`: offered and not asked for.
struct FeaturePair {
  bool enabled = false;
  bool withheld = false;
};

}  // namespace detail

struct DeviceFacts {
  std::string deviceName;
  std::string driverText;
  std::uint32_t apiVersion = 0;
  // The lowest of the version asked of the instance, the loader's and the device's.
  std::uint32_t usedApiVersion = 0;
  std::uint32_t vendorId = 0;
  bool isCpu = false;
  std::uint32_t maxImageSide = 0;
  std::uint32_t subTexelBits = 0;
  bool fillModeNonSolid = false;
  bool depthBiasClamp = false;
  bool multiDrawIndirect = false;
  bool drawIndirectFirstInstance = false;
  bool astcLdr = false;
  bool astcHdr = false;
  bool stencilAttachment8 = false;
  bool samplerAnisotropy = false;
  bool tessellation = false;
  std::uint32_t maxTessellationLevel = 0;
  bool alphaToOne = false;
  bool localReadOffered = false;
  bool localRead = false;
  // "Vulkan 1.4" or "VK_KHR_dynamic_rendering_local_read" while local read is in use.
  std::string localReadSource;
  bool showsInWindow = false;
  bool presentWait = false;
  bool timestamps = false;
  std::uint32_t timestampBits = 0;
  detail::SubgroupFacts subgroups;
  std::uint32_t subgroupSize = 0;
  bool rayQueryOffered = false;
  bool rayQuery = false;
  std::uint64_t maxInstances = 0;
  std::uint64_t maxPrimitives = 0;
  std::uint32_t scratchAlignment = 0;
  std::uint32_t maxStageStructures = 0;
  detail::ArrayIndexingFacts arrayIndexing;
  detail::FeaturePair largePoints;
  detail::FeaturePair primitiveId;
  detail::FeaturePair barycentrics;
  detail::FeaturePair clipDistance;
  detail::FeaturePair cullDistance;
  detail::FeaturePair fragmentStores;
  detail::FeaturePair vertexStores;
  detail::FeaturePair halfFloats;
  detail::FeaturePair shortInts;
  detail::FeaturePair byteInts;
  detail::FeaturePair byteBuffers;
  detail::FeaturePair shortBuffers;
  detail::FeaturePair stencilExport;
  detail::FeaturePair layerOutput;
  float pointSizeMin = 1.0f;
  float pointSizeMax = 1.0f;
  float pointSizeGranularity = 0.0f;
  bool atomicFloatAdd = false;
};

}  // namespace lum::vulkan
