#pragma once
// The Vulkan device context: everything device creation makes, in one record that the render device owns for
// its whole life and every part of the Vulkan backend reads. Its own services are the single way the backend
// reports (results, refusals, layer messages), memory and buffers, one-shot GPU work, and debug names.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "render/vulkan/DeviceOptions.h"
#include "render/vulkan/VulkanNewer.h"

namespace lum::vulkan::detail {

class TrackedBuffer;

// Binds a kept pipeline cache to the graphics and driver that made it.
struct CacheIdentity {
  std::uint32_t vendorId = 0;
  std::uint32_t deviceId = 0;
  std::uint32_t driverVersion = 0;
  std::array<std::uint8_t, 16> cacheUuid{};
};

// What became of the pipeline cache file an earlier run kept.
struct KeptCache {
  // The driver accepted the kept data into the device's pipeline cache.
  bool taken = false;
  std::uint64_t listSum = 0;
  std::uint64_t dataSize = 0;
  // Why kept pipelines were set aside; empty when there was no file or it was taken.
  std::string note;
};

enum class MemoryKind : std::uint8_t { DeviceLocal = 0, Upload = 1, ReadBack = 2, Transient = 3 };

struct MemoryChoice {
  std::uint32_t index = 0;
  bool found = false;
};

struct DeviceMemory {
  VkDeviceMemory memory = VK_NULL_HANDLE;
  // The size the driver required, not the size the caller asked for.
  std::uint64_t size = 0;
  // The whole allocation, mapped for its life when the kind maps.
  void* mapped = nullptr;
  bool coherent = true;
};

// A buffer bound at offset 0 of its own allocation.
struct DeviceBuffer {
  VkBuffer buffer = VK_NULL_HANDLE;
  DeviceMemory memory;
};

inline constexpr unsigned kSamplerCount = 16;

struct DeviceState {
  VkInstance instance = VK_NULL_HANDLE;
  VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
  VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  std::uint32_t queueFamily = 0;
  VkPhysicalDeviceProperties properties{};
  VkPhysicalDeviceMemoryProperties memoryProperties{};
  DeviceFacts facts;
  PFN_vkCmdSetRenderingInputAttachmentIndicesKHR setInputAttachmentIndices = nullptr;
  PFN_vkWaitForPresentKHR waitForPresent = nullptr;
  // The format of stencil-only targets: S8_UINT, else D24_UNORM_S8_UINT, else D32_SFLOAT_S8_UINT.
  std::uint32_t stencilFormat = VK_FORMAT_S8_UINT;
  VkPipelineCache pipelineCache = VK_NULL_HANDLE;
  CacheIdentity cacheIdentity;
  KeptCache keptCache;
  std::array<VkSampler, kSamplerCount> samplers{};
  std::function<void(const DeviceMessage&)> messageSink;
  bool validationInUse = false;
  // Held around every use of `queue`: frames, one-shot work, presentation.
  std::mutex submitLock;
  // Held for the whole of one-shot work; taken before `submitLock` when both are needed.
  std::mutex oneShotLock;
  VkCommandPool commandPool = VK_NULL_HANDLE;
  // The latest end time stamp a completed frame has read; the frame's timing alone uses it.
  std::uint64_t lastFrameEnd = 0;
  std::atomic<bool> lost{false};
  std::atomic<std::uint64_t> memoryFailures{0};
  std::atomic<std::uint64_t> driverRefusals{0};
  // Draws a pass scope's checks refused; each distinct reason is also reported once a pass.
  std::atomic<std::uint64_t> drawsRefused{0};
  // Findings of the validation layer reported as errors; runs under validation expect none.
  std::atomic<std::uint64_t> validationErrors{0};
  PFN_vkSetDebugUtilsObjectNameEXT setObjectName = nullptr;
  PFN_vkCmdBeginDebugUtilsLabelEXT beginLabel = nullptr;
  PFN_vkCmdEndDebugUtilsLabelEXT endLabel = nullptr;
  // Guards `tracked`; use the three operations below rather than the set itself.
  std::mutex trackedLock;
  // The buffers GPU work has written that still live.
  std::set<TrackedBuffer*> tracked;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  WindowSurface* surfaceWindow = nullptr;

  // Messages. `report` goes to the sink, else to standard error (notes are dropped), unless this thread is
  // quiet. `refuse` is an error of the backend's own.
  void report(MessageKind kind, MessageSource source, std::string id, std::string text);
  void refuse(std::string text);
  // True only for VK_SUCCESS; otherwise one refusal naming the step, the result and a remedy.
  bool checkResult(VkResult result, std::string_view step);

  // Memory and buffers.
  MemoryChoice chooseMemoryType(std::uint32_t allowedTypes, MemoryKind kind) const;
  bool allocate(const VkMemoryRequirements& requirements, MemoryKind kind, DeviceMemory& out,
                std::string_view label);
  void release(DeviceMemory& memory);
  bool makeBuffer(std::uint64_t size, VkBufferUsageFlags usage, MemoryKind kind, DeviceBuffer& out,
                  std::string_view label);
  void destroyBuffer(DeviceBuffer& buffer);

  // Records GPU work, submits it at once and waits for it; for rare work outside frames.
  bool runOnce(const std::function<void(VkCommandBuffer)>& record, std::string_view label);

  // A debug name for the validation layer; nothing without it.
  void nameObject(VkObjectType type, std::uint64_t handle, const std::string& name);

  // The tracked set, only ever touched under `trackedLock`.
  void track(TrackedBuffer* buffer);
  void untrack(TrackedBuffer* buffer);
  void forEachTracked(const std::function<void(TrackedBuffer&)>& visit);
};

// Device creation: one refusal sentence in `whyNot` and an empty pointer when it cannot be made.
std::unique_ptr<DeviceState> createDeviceState(const DeviceOptions& options, std::string& whyNot);
// Teardown in order; safe on a record that was only partly made. The owner frees the record afterwards.
void destroyDeviceState(DeviceState& state);

// Tears the record down and frees it: an owner that holds the record through it tears it down after
// everything made on the device, whatever order its other members go in.
struct DeviceStateTeardown {
  void operator()(DeviceState* state) const;
};
using OwnedDeviceState = std::unique_ptr<DeviceState, DeviceStateTeardown>;

// The Vulkan name of a result, or "a Vulkan error with no name here".
const char* resultName(VkResult result);

// The warm-up thread's silence: `beQuiet` answers the previous flag, `endQuiet` puts it back.
bool beQuiet();
void endQuiet(bool previous);

VKAPI_ATTR VkBool32 VKAPI_CALL layerMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                            VkDebugUtilsMessageTypeFlagsEXT types,
                                            const VkDebugUtilsMessengerCallbackDataEXT* data, void* user);

// Why local read is not in use, for refusals of an effect that reads its own target; no final full stop.
std::string localReadMessage(const DeviceState& state);

}  // namespace lum::vulkan::detail
