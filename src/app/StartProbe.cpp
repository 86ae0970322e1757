// The machine probe: the processor test, then the Vulkan loader opened by itself, a throw-away instance and
// every adapter it lists. Every entry point is looked up through vkGetInstanceProcAddr; what is missing simply
// stays absent from the record.
#include <vulkan/vulkan.h>

#include <algorithm>
#include <cstring>

#include "app/ProcessorCheck.h"
#include "app/StartChecks.h"
#include "os/SharedLibrary.h"

namespace lum::win {
namespace {

// The loader is opened by this library name; only vkGetInstanceProcAddr is taken from it directly.
constexpr char loaderName[] = "libvulkan.so.1";
// Made with VK_MAKE_API_VERSION, so they compare directly with the masked versions the loader and
// devices report.
constexpr std::uint32_t vulkan10 = VK_MAKE_API_VERSION(0, 1, 0, 0);
constexpr std::uint32_t vulkan11 = VK_MAKE_API_VERSION(0, 1, 1, 0);
constexpr std::uint32_t vulkan14 = VK_MAKE_API_VERSION(0, 1, 4, 0);
// VkPhysicalDeviceMemoryProperties holds VK_MAX_MEMORY_HEAPS (16) heaps, so the reported count is
// clamped before indexing.
constexpr std::uint32_t mostHeapsLookedAt = 16;
constexpr std::uint32_t majorMinorBits = 0x1FFFF000u;
// VK_PHYSICAL_DEVICE_TYPE_CPU is the last core device type; describe records any type above it as
// 0, other.
constexpr std::uint8_t highestDeviceType = VK_PHYSICAL_DEVICE_TYPE_CPU;

// The instance-level entry points the probe uses; any may be null.
struct InstanceCalls {
  PFN_vkDestroyInstance destroyInstance = nullptr;
  PFN_vkEnumeratePhysicalDevices enumerateDevices = nullptr;
  PFN_vkGetPhysicalDeviceProperties properties = nullptr;
  PFN_vkGetPhysicalDeviceMemoryProperties memoryProperties = nullptr;
  PFN_vkEnumerateDeviceExtensionProperties extensions = nullptr;
  PFN_vkGetPhysicalDeviceFeatures2 features2 = nullptr;

  // Listing and describing adapters needs only these four. A missing features2 costs only ray
  // tracing, and destroyInstance is checked where it is called.
  bool canList() const { return enumerateDevices && properties && memoryProperties && extensions; }
};

// Casts the generic pointer to the entry point's own type; a null instance looks up global
// commands.
template <typename Call>
Call lookUp(PFN_vkGetInstanceProcAddr getProc, VkInstance instance, const char* name) {
  return reinterpret_cast<Call>(getProc(instance, name));
}

InstanceCalls instanceCalls(PFN_vkGetInstanceProcAddr getProc, VkInstance instance) {
  InstanceCalls calls;
  calls.destroyInstance = lookUp<PFN_vkDestroyInstance>(getProc, instance, "vkDestroyInstance");
  calls.enumerateDevices = lookUp<PFN_vkEnumeratePhysicalDevices>(getProc, instance, "vkEnumeratePhysicalDevices");
  calls.properties = lookUp<PFN_vkGetPhysicalDeviceProperties>(getProc, instance, "vkGetPhysicalDeviceProperties");
  calls.memoryProperties =
      lookUp<PFN_vkGetPhysicalDeviceMemoryProperties>(getProc, instance, "vkGetPhysicalDeviceMemoryProperties");
  calls.extensions =
      lookUp<PFN_vkEnumerateDeviceExtensionProperties>(getProc, instance, "vkEnumerateDeviceExtensionProperties");
  calls.features2 = lookUp<PFN_vkGetPhysicalDeviceFeatures2>(getProc, instance, "vkGetPhysicalDeviceFeatures2");
  return calls;
}

// vkEnumerateInstanceVersion exists only from Vulkan 1.1, so its absence or a failed call means a
// 1.0 loader.
std::uint32_t instanceVersion(PFN_vkGetInstanceProcAddr getProc) {
  const auto enumerate = lookUp<PFN_vkEnumerateInstanceVersion>(getProc, nullptr, "vkEnumerateInstanceVersion");
  std::uint32_t version = vulkan10;
  if (enumerate == nullptr || enumerate(&version) != VK_SUCCESS) return vulkan10;
  return version;
}

// No layers, no extensions: the instance only lists the adapters. Null when it cannot be made.
VkInstance makeInstance(PFN_vkGetInstanceProcAddr getProc, std::uint32_t version) {
  const auto create = lookUp<PFN_vkCreateInstance>(getProc, nullptr, "vkCreateInstance");
  if (create == nullptr) return nullptr;
  VkApplicationInfo application{};
  application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
  application.pApplicationName = "Sonorelume start checks";
  // A 1.0 implementation may refuse any apiVersion other than 1.0, so 1.4 is asked only when the
  // loader reports more; each device's own version is read separately.
  application.apiVersion = (version & majorMinorBits) > vulkan10 ? vulkan14 : vulkan10;
  VkInstanceCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  info.pApplicationInfo = &application;
  VkInstance instance = nullptr;
  // On failure instanceMade stays false, and judgeMachine reports noVulkan.
  if (create(&info, nullptr, &instance) != VK_SUCCESS) return nullptr;
  return instance;
}

// Only device-local heaps count, and the largest is taken, not the sum: local heaps of 8 GiB and
// 256 MiB record 8 GiB.
std::uint64_t largestLocalHeap(const InstanceCalls& calls, VkPhysicalDevice device) {
  VkPhysicalDeviceMemoryProperties memory{};
  calls.memoryProperties(device, &memory);
  std::uint64_t largest = 0;
  const std::uint32_t heaps = std::min(memory.memoryHeapCount, mostHeapsLookedAt);
  for (std::uint32_t i = 0; i < heaps; ++i) {
    if ((memory.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) != 0) {
      largest = std::max<std::uint64_t>(largest, memory.memoryHeaps[i].size);
    }
  }
  return largest;
}

// Count first, then fill. A failure or zero count gives no extensions, and the resize keeps only
// the entries written.
std::vector<VkExtensionProperties> deviceExtensions(const InstanceCalls& calls, VkPhysicalDevice device) {
  std::uint32_t count = 0;
  if (calls.extensions(device, nullptr, &count, nullptr) != VK_SUCCESS || count == 0) return {};
  std::vector<VkExtensionProperties> extensions(count);
  if (calls.extensions(device, nullptr, &count, extensions.data()) != VK_SUCCESS) return {};
  extensions.resize(count);
  return extensions;
}

bool offers(const std::vector<VkExtensionProperties>& extensions, const char* name) {
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](const VkExtensionProperties& e) { return std::strcmp(e.extensionName, name) == 0; });
}

// All three extensions and both feature bits are needed; vkGetPhysicalDeviceFeatures2 is core only
// from 1.1, so an older device or a missing entry point gives false.
bool hasRayTracing(const InstanceCalls& calls, VkPhysicalDevice device, std::uint32_t deviceVersion) {
  const auto extensions = deviceExtensions(calls, device);
  const bool offered = offers(extensions, VK_KHR_RAY_QUERY_EXTENSION_NAME) &&
                       offers(extensions, VK_KHR_ACCELERATION_STRUCTURE_EXTENSION_NAME) &&
                       offers(extensions, VK_KHR_DEFERRED_HOST_OPERATIONS_EXTENSION_NAME);
  if (!offered || calls.features2 == nullptr || deviceVersion < vulkan11) return false;
  VkPhysicalDeviceAccelerationStructureFeaturesKHR structures{};
  structures.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ACCELERATION_STRUCTURE_FEATURES_KHR;
  VkPhysicalDeviceRayQueryFeaturesKHR rayQuery{};
  rayQuery.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_QUERY_FEATURES_KHR;
  // The chain runs from features to rayQuery to structures, so one call fills both feature
  // structs.
  rayQuery.pNext = &structures;
  VkPhysicalDeviceFeatures2 features{};
  features.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
  features.pNext = &rayQuery;
  calls.features2(device, &features);
  return rayQuery.rayQuery == VK_TRUE && structures.accelerationStructure == VK_TRUE;
}

GraphicsAdapter describe(const InstanceCalls& calls, VkPhysicalDevice device) {
  VkPhysicalDeviceProperties properties{};
  calls.properties(device, &properties);
  GraphicsAdapter adapter;
  adapter.name = properties.deviceName;
  adapter.vendor = properties.vendorID;
  adapter.vulkanVersion = properties.apiVersion;
  adapter.deviceType = properties.deviceType <= highestDeviceType ? static_cast<std::uint8_t>(properties.deviceType) : 0;
  adapter.memory = largestLocalHeap(calls, device);
  adapter.rayTracing = hasRayTracing(calls, device, properties.apiVersion);
  return adapter;
}

std::vector<GraphicsAdapter> listAdapters(const InstanceCalls& calls, VkInstance instance) {
  if (!calls.canList()) return {};
  std::uint32_t count = 0;
  // A failed first call or zero devices leaves the list empty, which judgeMachine reports as
  // noGraphics.
  if (calls.enumerateDevices(instance, &count, nullptr) != VK_SUCCESS || count == 0) return {};
  std::vector<VkPhysicalDevice> devices(count);
  const VkResult listed = calls.enumerateDevices(instance, &count, devices.data());
  // VK_INCOMPLETE is positive and accepted; only negative error codes drop the list.
  if (listed < 0) return {};
  devices.resize(count);
  std::vector<GraphicsAdapter> adapters;
  for (VkPhysicalDevice device : devices) adapters.push_back(describe(calls, device));
  return adapters;
}

}  // namespace

MachineProbe probeMachine() {
  MachineProbe probe;
  // The processor is tested before the loader, so its shortcoming is reported even without Vulkan.
  probe.missingProcessorFeatures = missingProcessorFeatures(readProcessorFacts());
  const os::SharedLibrary loader(loaderName);
  const auto getProc = reinterpret_cast<PFN_vkGetInstanceProcAddr>(loader.find("vkGetInstanceProcAddr"));
  // Without vkGetInstanceProcAddr, loaderFound stays false and instanceVersion keeps its 1.0
  // default.
  if (getProc == nullptr) return probe;
  probe.loaderFound = true;
  probe.instanceVersion = instanceVersion(getProc);
  const VkInstance instance = makeInstance(getProc, probe.instanceVersion);
  if (instance == nullptr) return probe;
  probe.instanceMade = true;
  const InstanceCalls calls = instanceCalls(getProc, instance);
  probe.adapters = listAdapters(calls, instance);
  // The instance exists only for listing, so it is destroyed here, while the loader object still
  // holds the library open.
  if (calls.destroyInstance != nullptr) calls.destroyInstance(instance, nullptr);
  return probe;
}

}  // namespace lum::win
