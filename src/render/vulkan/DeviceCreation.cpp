// Device creation: instance, validation, window surface, the choice of graphics, the device with the features
// the program enables, the command pool, the kept pipeline cache and the fixed samplers; and teardown.
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "os/Tunables.h"
#include "render/vulkan/DeviceCreationSteps.h"
#include "render/vulkan/DeviceSamplers.h"
#include "render/vulkan/PipelineCacheFile.h"
#include "render/vulkan/VulkanRecord.h"
#include "render/vulkan/WindowSurface.h"

namespace lum::vulkan::detail {
namespace {

// Major.minor constants to compare against masked versions; with a patch of 0 each is the smallest
// value of its minor version.
constexpr std::uint32_t kVersion13 = VK_MAKE_API_VERSION(0, 1, 3, 0);
constexpr std::uint32_t kVersion14 = VK_MAKE_API_VERSION(0, 1, 4, 0);
// Keeps a packed version's major and minor fields and drops its patch and variant fields, so
// 1.3.280 masked equals kVersion13 and versions compare by major.minor alone.
constexpr std::uint32_t kMajorMinor = 0x1FFFF000;
constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";

// With a driver that draws with the processor, the threads that make a painting's models and compile its shaders
// each take an allocation heap of their own, which the compiler fills to its full 64 MiB and the process keeps:
// a painting held about 190 MiB more for it at its peak.  Two shared heaps cost those threads no measurable time.
constexpr int kProcessorDeviceHeaps = 2;

// A driver that draws with the processor allocates and frees tens of MiB of vertex and setup memory every frame.
// glibc hands the top of a heap back to the system once 128 KiB or more of it lie free, so every frame faulted
// those pages in again: a quarter of a place's time went to the kernel. The heaps keep up to this much free; the
// explicit hand-backs after a compile still return the compiler's scratch.
constexpr int kProcessorDeviceKeptFreeBytes = 256 << 20;

// Called before the device starts its threads. glibc fixes the heap limit when a second heap is first needed, so
// it holds only where no other thread has allocated before the device is made, as in a bench's process that opens
// one place; where one has, the process keeps glibc's own limit.
void tuneHeapsForProcessorDevice(bool isCpu) {
  // Only a processor device changes the allocator; with hardware graphics glibc's settings stay as
  // they were.
  if (!isCpu) return;
  mallopt(M_ARENA_MAX, kProcessorDeviceHeaps);
  mallopt(M_TRIM_THRESHOLD, kProcessorDeviceKeptFreeBytes);
}

// Lists the extensions of the loader (layer null) or of one layer, by the usual two calls: count,
// then fill. Any failure gives an empty list, so later lookups simply miss; resize trims the list
// if the count shrank between the calls.
std::vector<VkExtensionProperties> instanceExtensionsOf(const char* layer) {
  std::uint32_t count = 0;
  if (vkEnumerateInstanceExtensionProperties(layer, &count, nullptr) != VK_SUCCESS) return {};
  std::vector<VkExtensionProperties> list(count);
  if (vkEnumerateInstanceExtensionProperties(layer, &count, list.data()) != VK_SUCCESS) return {};
  list.resize(count);
  return list;
}

// Same two-call pattern for one physical device. A device whose list cannot be read looks as if it
// offers no extensions, so judge drops it when a swap chain is needed.
std::vector<VkExtensionProperties> deviceExtensionsOf(VkPhysicalDevice device) {
  std::uint32_t count = 0;
  if (vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr) != VK_SUCCESS) return {};
  std::vector<VkExtensionProperties> list(count);
  if (vkEnumerateDeviceExtensionProperties(device, nullptr, &count, list.data()) != VK_SUCCESS) return {};
  list.resize(count);
  return list;
}

// Exact, case-sensitive comparison against each listed name.
bool listed(const std::vector<VkExtensionProperties>& list, const char* name) {
  return std::any_of(list.begin(), list.end(),
                     [&](const VkExtensionProperties& p) { return std::strcmp(p.extensionName, name) == 0; });
}

// False both when the layer is absent and when the layer list cannot be read, so either case
// refuses a validation run.
bool layerInstalled(const char* name) {
  std::uint32_t count = 0;
  if (vkEnumerateInstanceLayerProperties(&count, nullptr) != VK_SUCCESS) return false;
  std::vector<VkLayerProperties> layers(count);
  if (vkEnumerateInstanceLayerProperties(&count, layers.data()) != VK_SUCCESS) return false;
  layers.resize(count);
  return std::any_of(layers.begin(), layers.end(),
                     [&](const VkLayerProperties& p) { return std::strcmp(p.layerName, name) == 0; });
}

// Lowers ASCII letters only; other bytes, UTF-8 included, pass unchanged. Both device names and
// the filter go through it, so name matching ignores ASCII case.
std::string lowerCased(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Ranks types for chooseGraphics: discrete 4, integrated 3, virtual 2, other 1. A CPU device or an
// unknown type scores 0, so it still counts as eligible but is picked only when nothing scores
// higher.
int typeScore(VkPhysicalDeviceType type) {
  switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_OTHER: return 1;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 3;
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 4;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    default: return 0;
  }
}

// One creation: the caller's wishes, the record being filled and the reason of a refusal.
class Creation {
 public:
  // Steps write through the references, so the caller's record keeps whatever was made even when a
  // later step refuses.
  Creation(const DeviceOptions& options, DeviceState& state, std::string& whyNot)
      : options_(options), state_(state), whyNot_(whyNot) {}

  // && stops at the first step that fails. The order matters: the surface needs the instance, the
  // choice of graphics needs the surface to test presentation, and the device needs the features
  // read. A refusal leaves its reason in whyNot_ and a partly filled state for teardown.
  bool run() {
    return windowExtensions() && validationLayer() && makeInstance() && makeMessenger() && makeSurface() &&
           chooseGraphics() && readFeatures() && makeDevice() && takeCommands() && makeCommandPool() &&
           takeCache() && samplers();
  }

 private:
  // Stores the reason and returns false, so each step can end with return refuse(...).
  bool refuse(std::string text) {
    whyNot_ = std::move(text);
    return false;
  }

  // Empty text without a window, so the shared messages still read.
  std::string windowText() const { return options_.window ? options_.window->describe() : std::string{}; }

  // With a window, every instance extension it needs must be offered by the loader. The names are
  // copied into windowExtensionNames_ so the pointers makeInstance passes stay valid for as long
  // as the Creation lives.
  bool windowExtensions() {
    if (!options_.window) return true;
    const auto offered = instanceExtensionsOf(nullptr);
    for (const std::string& name : options_.window->instanceExtensions()) {
      if (!listed(offered, name.c_str())) {
        return refuse("This computer's Vulkan cannot show pictures in " + windowText() + ": its loader does not offer " +
                      name + ".  Installing or updating the graphics driver, which brings the loader, is the remedy.");
      }
      windowExtensionNames_.push_back(name);
    }
    return true;
  }

  // Runs only when validation was asked for through the options or LUM_VALIDATION. debug_utils may
  // come from the loader or the layer, while validation_features and layer_settings are looked for
  // only in the layer's own list.
  bool validationLayer() {
    if (!validation_) return true;
    if (!layerInstalled(kValidationLayer)) {
      return refuse(
          "Vulkan's validation layers (VK_LAYER_KHRONOS_validation) are not installed on this computer, and this run "
          "asked for them.  Install the Vulkan SDK (or, on Linux, the package vulkan-validationlayers), or run without "
          "validation.");
    }
    const auto loaderList = instanceExtensionsOf(nullptr);
    const auto layerList = instanceExtensionsOf(kValidationLayer);
    if (!listed(loaderList, VK_EXT_DEBUG_UTILS_EXTENSION_NAME) && !listed(layerList, VK_EXT_DEBUG_UTILS_EXTENSION_NAME)) {
      return refuse(
          "Vulkan's validation layers are installed but cannot report what they find (no VK_EXT_debug_utils).  "
          "Installing a current Vulkan SDK is the remedy.");
    }
    // Needed for the messenger and for the object names and labels makeMessenger fetches.
    extensions_.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    // Without validation_features a run still goes on, unless synchronisation checks were asked
    // for, since only that extension can switch them on.
    if (listed(layerList, VK_EXT_VALIDATION_FEATURES_EXTENSION_NAME)) {
      extensions_.push_back(VK_EXT_VALIDATION_FEATURES_EXTENSION_NAME);
      validationFeatures_ = true;
    } else if (options_.synchronisationChecks) {
      return refuse(
          "The validation layers here cannot switch on their synchronisation checks (no VK_EXT_validation_features).  "
          "Installing a current Vulkan SDK is the remedy.");
    }
    // The shader-access heuristic is a setting of synchronisation validation, so it needs both the
    // synchronisation checks and VK_EXT_layer_settings.
    if (options_.shaderAccessChecks) {
      if (!options_.synchronisationChecks) {
        return refuse(
            "The layers were asked to read each shader for the synchronisation checks, and the synchronisation checks "
            "were not asked for.  Ask for both (DeviceOptions).");
      }
      if (!listed(layerList, VK_EXT_LAYER_SETTINGS_EXTENSION_NAME)) {
        return refuse(
            "The validation layers here cannot be told to read each shader for the synchronisation checks (no "
            "VK_EXT_layer_settings), so a fragment reading its own target would go unchecked.  Installing a current "
            "Vulkan SDK is the remedy.");
      }
      extensions_.push_back(VK_EXT_LAYER_SETTINGS_EXTENSION_NAME);
    }
    return true;
  }

  // Built twice: once chained into instance creation and once for the lasting messenger. It
  // reports info, warning and error messages (not verbose ones) of the general, validation and
  // performance types to layerMessage, with the state as user data.
  VkDebugUtilsMessengerCreateInfoEXT messengerInfo() {
    auto info = vkRecord<VkDebugUtilsMessengerCreateInfoEXT>(VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT);
    info.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT |
                           VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                           VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                       VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    info.pfnUserCallback = layerMessage;
    info.pUserData = &state_;
    return info;
  }

  bool makeInstance() {
    // If the loader cannot report its version it is taken as 1.0. usedApiVersion is then below 1.3
    // and chooseGraphics refuses.
    if (vkEnumerateInstanceVersion(&loaderVersion_) != VK_SUCCESS) loaderVersion_ = VK_MAKE_API_VERSION(0, 1, 0, 0);
    const std::uint32_t askedOption = options_.apiVersion & kMajorMinor;
    // Asks for 1.3 only when the options name a version at or below 1.3; zero (no wish) or
    // anything higher asks for 1.4. For example, 1.2.0 gives 1.3, 0 gives 1.4 and 1.4.5 gives 1.4.
    askedVersion_ = (options_.apiVersion != 0 && askedOption <= kVersion13) ? kVersion13 : kVersion14;

    auto application = vkRecord<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
    application.pApplicationName = "Sonorelume";
    application.applicationVersion = VK_MAKE_API_VERSION(0, 1, 0, 0);
    application.pEngineName = "visualizers";
    application.engineVersion = VK_MAKE_API_VERSION(0, 1, 0, 0);
    application.apiVersion = askedVersion_;

    // Pointers from both member lists stay valid through vkCreateInstance.
    std::vector<const char*> names;
    for (const std::string& name : windowExtensionNames_) names.push_back(name.c_str());
    for (const char* name : extensions_) names.push_back(name);
    const char* layers[] = {kValidationLayer};

    auto info = vkRecord<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
    info.pApplicationInfo = &application;
    info.enabledExtensionCount = static_cast<std::uint32_t>(names.size());
    info.ppEnabledExtensionNames = names.data();

    // These records are declared outside the if so the pNext chain still points at live objects
    // when vkCreateInstance reads it.
    VkDebugUtilsMessengerCreateInfoEXT messenger = messengerInfo();
    auto features = vkRecord<VkValidationFeaturesEXT>(VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT);
    const VkValidationFeatureEnableEXT enabled[] = {VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT};
    const VkValidationFeatureDisableEXT disabled[] = {VK_VALIDATION_FEATURE_DISABLE_SHADER_VALIDATION_CACHE_EXT};
    const VkBool32 on = VK_TRUE;
    const VkLayerSettingEXT setting{kValidationLayer, "syncval_shader_accesses_heuristic",
                                    VK_LAYER_SETTING_TYPE_BOOL32_EXT, 1, &on};
    auto settings = vkRecord<VkLayerSettingsCreateInfoEXT>(VK_STRUCTURE_TYPE_LAYER_SETTINGS_CREATE_INFO_EXT);
    if (validation_) {
      info.enabledLayerCount = 1;
      info.ppEnabledLayerNames = layers;
      // A messenger record chained into instance creation reports messages from vkCreateInstance
      // and vkDestroyInstance themselves, which the lasting messenger does not cover. tail always
      // points at the last pNext, so each optional record is appended after the one before it.
      info.pNext = &messenger;
      const void** tail = &messenger.pNext;
      if (validationFeatures_) {
        // Synchronisation validation is enabled only on request, while the shader validation cache
        // is disabled in every run that has validation_features.
        features.enabledValidationFeatureCount = options_.synchronisationChecks ? 1 : 0;
        features.pEnabledValidationFeatures = enabled;
        features.disabledValidationFeatureCount = 1;
        features.pDisabledValidationFeatures = disabled;
        *tail = &features;
        tail = &features.pNext;
      }
      if (options_.shaderAccessChecks) {
        settings.settingCount = 1;
        settings.pSettings = &setting;
        *tail = &settings;
      }
    }
    const VkResult result = vkCreateInstance(&info, nullptr, &state_.instance);
    if (result != VK_SUCCESS) {
      // Nulled so destroyDeviceState does not try to destroy an instance that was never made.
      state_.instance = VK_NULL_HANDLE;
      return refuse(std::string{"Vulkan could not be started here ("} + resultName(result) +
                    "; the loader offers Vulkan " + versionText(loaderVersion_) +
                    ").  This computer's graphics driver does not offer Vulkan 1.3, or none is installed: installing "
                    "or updating the graphics driver is the remedy.");
    }
    return true;
  }

  // The messenger lasts as long as the instance. The debug-utils entry points below are fetched
  // only here, so they are set only in validation runs.
  bool makeMessenger() {
    if (!validation_) return true;
    const auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(state_.instance, "vkCreateDebugUtilsMessengerEXT"));
    VkDebugUtilsMessengerCreateInfoEXT info = messengerInfo();
    if (!create || create(state_.instance, &info, nullptr, &state_.messenger) != VK_SUCCESS) {
      // Nulled so teardown skips it.
      state_.messenger = VK_NULL_HANDLE;
      return refuse(
          "The validation layers' messages could not be routed here, so a run with validation cannot be trusted.  "
          "Installing a current Vulkan SDK is the remedy.");
    }
    state_.setObjectName = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(
        vkGetInstanceProcAddr(state_.instance, "vkSetDebugUtilsObjectNameEXT"));
    state_.beginLabel = reinterpret_cast<PFN_vkCmdBeginDebugUtilsLabelEXT>(
        vkGetInstanceProcAddr(state_.instance, "vkCmdBeginDebugUtilsLabelEXT"));
    state_.endLabel = reinterpret_cast<PFN_vkCmdEndDebugUtilsLabelEXT>(
        vkGetInstanceProcAddr(state_.instance, "vkCmdEndDebugUtilsLabelEXT"));
    return true;
  }

  // The window makes the surface; surfaceWindow records the window it belongs to.
  bool makeSurface() {
    if (!options_.window) return true;
    std::string reason;
    state_.surface = options_.window->makeSurface(state_.instance, reason);
    if (state_.surface == VK_NULL_HANDLE) {
      return refuse("No Vulkan surface could be made for " + windowText() + ": " + reason);
    }
    state_.surfaceWindow = options_.window;
    return true;
  }

  // Step 8's look at one device: -1 when it is not eligible, else its score; `family` the queue family found.
  int judge(VkPhysicalDevice device, const std::string& filter, std::string& seen, std::uint32_t& family) {
    // Each device's name and version is added to seen before any test, and a failed test adds its
    // reason, so a refusal can list every device found.
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(device, &properties);
    if (!seen.empty()) seen += ", ";
    seen += std::string{properties.deviceName} + " (Vulkan " + versionText(properties.apiVersion) + ")";
    // Compares full versions, so a device at 1.3.0 passes and anything below 1.3 is never
    // eligible.
    if (properties.apiVersion < kVersion13) return -1;
    // A name filter replaces the processor rule, so a CPU device whose name matches is eligible
    // even without allowCpuGraphics.
    if (!options_.graphicsName.empty()) {
      const std::string name = lowerCased(properties.deviceName);
      // With exactName the whole lower-cased name must equal the filter; otherwise a substring is
      // enough, so the filter "gpu" matches "example gpu 2".
      const bool matches = options_.exactName ? name == filter : name.find(filter) != std::string::npos;
      if (!matches) return -1;
    } else if (properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU && !options_.allowCpuGraphics) {
      return -1;
    }
    if (!findFamily(device, family)) {
      seen += state_.surface ? " cannot show in this window" : " cannot draw";
      return -1;
    }
    // Showing in a window also needs the swap chain extension.
    if (state_.surface && !listed(deviceExtensionsOf(device), VK_KHR_SWAPCHAIN_EXTENSION_NAME)) {
      seen += " has no swap chain (VK_KHR_swapchain)";
      return -1;
    }
    return typeScore(properties.deviceType);
  }

  // Takes the lowest-numbered family that has graphics and, when there is a surface, can present
  // to it. A failing support query skips that family.
  bool findFamily(VkPhysicalDevice device, std::uint32_t& family) {
    std::uint32_t count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, families.data());
    for (std::uint32_t i = 0; i < count; ++i) {
      if ((families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) == 0) continue;
      if (state_.surface) {
        VkBool32 supported = VK_FALSE;
        if (vkGetPhysicalDeviceSurfaceSupportKHR(device, i, state_.surface, &supported) != VK_SUCCESS || !supported) {
          continue;
        }
      }
      family = i;
      return true;
    }
    return false;
  }

  // With no devices the score list is empty, best stays -1 and the choice is refused.
  bool chooseGraphics() {
    std::uint32_t count = 0;
    vkEnumeratePhysicalDevices(state_.instance, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(state_.instance, &count, devices.data());
    devices.resize(count);
    const std::string filter = lowerCased(options_.graphicsName);
    std::string seen;
    // -1 marks devices that are not eligible.
    std::vector<int> scores(devices.size(), -1);
    std::vector<std::uint32_t> families(devices.size(), 0);
    for (std::size_t i = 0; i < devices.size(); ++i) scores[i] = judge(devices[i], filter, seen, families[i]);
    const int best = scores.empty() ? -1 : *std::max_element(scores.begin(), scores.end());
    // withBest counts the devices tied at the best score, and graphicsIndex picks among them in
    // enumeration order. Scores {4,-1,4,3} with index 1 pick the third device; index 2 is refused
    // with withBest 2.
    const auto withBest = static_cast<std::uint32_t>(best < 0 ? 0 : std::count(scores.begin(), scores.end(), best));
    if (best < 0 || withBest < options_.graphicsIndex + 1) return refuseChoice(seen, withBest);
    std::uint32_t place = 0;
    for (std::size_t i = 0; i < devices.size(); ++i) {
      if (scores[i] != best) continue;
      if (place++ != options_.graphicsIndex) continue;
      state_.physicalDevice = devices[i];
      state_.queueFamily = families[i];
      break;
    }
    // The chosen device's properties stay in the state for every later step.
    vkGetPhysicalDeviceProperties(state_.physicalDevice, &state_.properties);
    vkGetPhysicalDeviceMemoryProperties(state_.physicalDevice, &state_.memoryProperties);
    // The lowest major.minor of the asked version, the loader and the device. For example, asked
    // 1.4, loader 1.3.250 and device 1.4.300 give 1.3, so local read must come from its extension.
    state_.facts.usedApiVersion =
        std::min({askedVersion_ & kMajorMinor, loaderVersion_ & kMajorMinor, state_.properties.apiVersion & kMajorMinor});
    if (state_.facts.usedApiVersion < kVersion13) {
      return refuse("This computer's Vulkan loader offers only Vulkan " + versionText(loaderVersion_) +
                    ", and this program needs 1.3.  Updating the graphics driver, which brings its loader, is the "
                    "remedy.");
    }
    return true;
  }

  // A nonzero index means devices did match, just too few of them. Index 0 with no eligible device
  // gets the general message.
  bool refuseChoice(const std::string& seen, std::uint32_t withBest) {
    const std::string seenText = " (seen: " + (seen.empty() ? std::string{"none"} : seen) + ")";
    if (options_.graphicsIndex != 0) {
      return refuse("Graphics number " + std::to_string(options_.graphicsIndex) + " (0 the first) of those named like \"" +
                    options_.graphicsName + "\" was asked for, and there " +
                    (withBest == 1 ? std::string{"is one"} : "are " + std::to_string(withBest)) + seenText +
                    ".  Ask for a number below " + std::to_string(withBest) + ".");
    }
    std::string text = options_.graphicsName.empty()
                           ? std::string{"No graphics here offer Vulkan 1.3"}
                           : "No graphics here named like \"" + options_.graphicsName + "\" offer Vulkan 1.3";
    if (state_.surface) text += " and can show in " + windowText();
    text += seenText +
            ".  Updating the graphics driver is the remedy; a graphics card older than about 2016 cannot run this.";
    if (state_.surface) text += "  Graphics that cannot show in this window may still show on a display they drive themselves.";
    return refuse(std::move(text));
  }

  // The extensions are checked before the feature query so offeredChain links only records the
  // device can fill. Local read is looked for only below 1.4, where it is still an extension, and
  // ray queries need all three extensions.
  bool readFeatures() {
    const auto offered = deviceExtensionsOf(state_.physicalDevice);
    const bool at14 = state_.facts.usedApiVersion >= kVersion14;
    ext_.localRead = !at14 && listed(offered, VK_KHR_DYNAMIC_RENDERING_LOCAL_READ_EXTENSION_NAME);
    ext_.ray = listed(offered, VK_KHR_ACCELERATION_STRUCTURE_EXTENSION_NAME) &&
               listed(offered, VK_KHR_RAY_QUERY_EXTENSION_NAME) &&
               listed(offered, VK_KHR_DEFERRED_HOST_OPERATIONS_EXTENSION_NAME);
    ext_.barycentric = listed(offered, VK_KHR_FRAGMENT_SHADER_BARYCENTRIC_EXTENSION_NAME);
    ext_.stencilExport = listed(offered, VK_EXT_SHADER_STENCIL_EXPORT_EXTENSION_NAME);
    ext_.atomicFloat = listed(offered, VK_EXT_SHADER_ATOMIC_FLOAT_EXTENSION_NAME);
    ext_.present = state_.surface && listed(offered, VK_KHR_PRESENT_ID_EXTENSION_NAME) &&
                   listed(offered, VK_KHR_PRESENT_WAIT_EXTENSION_NAME);
    ext_.at14 = at14;
    // link sets the sTypes and the pNext chain, then Features2 fills every linked record.
    offered_.link(offeredChain(ext_));
    vkGetPhysicalDeviceFeatures2(state_.physicalDevice, &offered_.features);
    // Both are core in 1.3, and makeDevice always enables them.
    if (!offered_.v13.dynamicRendering || !offered_.v13.synchronization2) {
      return refuse(std::string{state_.properties.deviceName} +
                    "'s driver does not offer what Vulkan 1.3 promises (dynamic rendering and synchronization2).  "
                    "Updating the graphics driver is the remedy.");
    }
    // Facts are decided from the offered features and the options before makeDevice reads them.
    fillFacts(state_, options_, ext_, offered_);
    return true;
  }

  // link is called on enabled_ after the assignment so its pNext chain runs through enabled_'s own
  // records and holds only those the facts call for.
  bool makeDevice() {
    enabled_ = enabledFeatures(state_.facts, ext_, offered_);
    enabled_.link(deviceChain(state_.facts, ext_));
    // Must outlive vkCreateDevice, which reads it through pQueuePriorities.
    const float priority = 1.0f;
    auto queue = vkRecord<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
    queue.queueFamilyIndex = state_.queueFamily;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    const std::vector<const char*> names = deviceExtensions(state_, ext_);
    auto info = vkRecord<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO);
    info.pNext = &enabled_.features;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue;
    info.enabledExtensionCount = static_cast<std::uint32_t>(names.size());
    info.ppEnabledExtensionNames = names.data();
    // Must run before vkCreateDevice, which starts the driver's threads.
    tuneHeapsForProcessorDevice(state_.facts.isCpu);
    const VkResult result = vkCreateDevice(state_.physicalDevice, &info, nullptr, &state_.device);
    if (result != VK_SUCCESS) {
      // Nulled for teardown.
      state_.device = VK_NULL_HANDLE;
      return refuse(std::string{state_.properties.deviceName} + " would not start (" + resultName(result) +
                    ").  Updating the graphics driver is the remedy.");
    }
    // One queue is created, so index 0 is the only one.
    vkGetDeviceQueue(state_.device, state_.queueFamily, 0, &state_.queue);
    return true;
  }

  // Never refuses: a missing device command turns its feature off in the facts and reports a
  // warning. The core name is used at 1.4 and the KHR name below it.
  bool takeCommands() {
    DeviceFacts& facts = state_.facts;
    if (facts.localRead) {
      const char* name = ext_.at14 ? "vkCmdSetRenderingInputAttachmentIndices"
                                   : "vkCmdSetRenderingInputAttachmentIndicesKHR";
      state_.setInputAttachmentIndices =
          reinterpret_cast<PFN_vkCmdSetRenderingInputAttachmentIndicesKHR>(vkGetDeviceProcAddr(state_.device, name));
      if (!state_.setInputAttachmentIndices) {
        facts.localRead = false;
        facts.localReadSource.clear();
        state_.report(MessageKind::Warning, MessageSource::Backend, {},
                      facts.deviceName +
                          "'s driver says it reads a target in place and gives no command to set it up, so it is not "
                          "used, and every effect that reads its own target draws its second way.  Updating the "
                          "graphics driver is the remedy.");
      }
    }
    if (facts.presentWait) {
      state_.waitForPresent =
          reinterpret_cast<PFN_vkWaitForPresentKHR>(vkGetDeviceProcAddr(state_.device, "vkWaitForPresentKHR"));
      if (!state_.waitForPresent) {
        facts.presentWait = false;
        state_.report(MessageKind::Warning, MessageSource::Backend, {},
                      facts.deviceName +
                          "'s driver says it tells when a picture is shown and gives no command to wait for it, so "
                          "each frame waits on a screen image as before.  Updating the graphics driver is the remedy.");
      }
    }
    return true;
  }

  // The reset flag lets each command buffer be reset on its own and recorded again.
  bool makeCommandPool() {
    auto info = vkRecord<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
    info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    info.queueFamilyIndex = state_.queueFamily;
    if (vkCreateCommandPool(state_.device, &info, nullptr, &state_.commandPool) != VK_SUCCESS) {
      state_.commandPool = VK_NULL_HANDLE;
      return refuse(
          "The graphics would not make a command pool, so nothing can be uploaded.  Updating the graphics driver is "
          "the remedy.");
    }
    return true;
  }

  // Records the chosen device's vendor, device, driver version and pipeline-cache UUID before
  // takeKeptCache runs; this step never refuses.
  bool takeCache() {
    CacheIdentity& identity = state_.cacheIdentity;
    identity.vendorId = state_.properties.vendorID;
    identity.deviceId = state_.properties.deviceID;
    identity.driverVersion = state_.properties.driverVersion;
    // Copies identity.cacheUuid.size() bytes of the device's UUID.
    std::memcpy(identity.cacheUuid.data(), state_.properties.pipelineCacheUUID, identity.cacheUuid.size());
    takeKeptCache(state_, options_.keptPipelineCache);
    return true;
  }

  // The last step; failing to make the samplers refuses the whole device.
  bool samplers() {
    if (makeSamplers(state_)) return true;
    return refuse(
        "The graphics would not make the samplers every picture is read through.  Updating the graphics driver is "
        "the remedy.");
  }

  const DeviceOptions& options_;
  DeviceState& state_;
  std::string& whyNot_;
  // Members are initialised in declaration order, so this must stay after options_, which it
  // reads. It matches createDeviceState's validationInUse.
  const bool validation_ = options_.validation || tunableSet("LUM_VALIDATION");
  bool validationFeatures_ = false;
  std::vector<std::string> windowExtensionNames_;
  // Instance extensions the validation step adds; they are string-literal macros, so the pointers
  // never dangle.
  std::vector<const char*> extensions_;
  std::uint32_t loaderVersion_ = 0;
  std::uint32_t askedVersion_ = kVersion14;
  // ext_ holds what the device lists, offered_ is filled by the query and enabled_ goes to
  // vkCreateDevice.
  DeviceExtensions ext_;
  FeatureChain offered_;
  FeatureChain enabled_;
};

}  // namespace

// Ignores the variant field; 1.3.280 packed gives "1.3.280".
std::string versionText(std::uint32_t version) {
  return std::to_string(VK_API_VERSION_MAJOR(version)) + "." + std::to_string(VK_API_VERSION_MINOR(version)) + "." +
         std::to_string(VK_API_VERSION_PATCH(version));
}

// On failure destroyDeviceState releases every handle made so far, and the caller gets nullptr and
// the reason; on success the state is returned whole.
std::unique_ptr<DeviceState> createDeviceState(const DeviceOptions& options, std::string& whyNot) {
  auto state = std::make_unique<DeviceState>();
  state->messageSink = options.onMessage;
  // The same test Creation uses, stored for code that asks later whether validation is on.
  state->validationInUse = options.validation || tunableSet("LUM_VALIDATION");
  std::string reason;
  Creation creation(options, *state, reason);
  if (!creation.run()) {
    destroyDeviceState(*state);
    whyNot = std::move(reason);
    return nullptr;
  }
  return state;
}

// Deleter for a DeviceState: releases its Vulkan objects first, then frees it; null is ignored.
void DeviceStateTeardown::operator()(DeviceState* state) const {
  if (!state) return;
  destroyDeviceState(*state);
  delete state;
}

// Works on a partly made state: each handle is checked before use and nulled after, so a second
// call does nothing more. Waiting for the device to go idle comes first, then the device's
// children, then the device, then the surface and messenger, which need the instance, then the
// instance.
void destroyDeviceState(DeviceState& state) {
  if (state.device != VK_NULL_HANDLE) {
    vkDeviceWaitIdle(state.device);
    for (VkSampler& sampler : state.samplers) {
      if (sampler != VK_NULL_HANDLE) vkDestroySampler(state.device, sampler, nullptr);
      sampler = VK_NULL_HANDLE;
    }
    if (state.pipelineCache != VK_NULL_HANDLE) vkDestroyPipelineCache(state.device, state.pipelineCache, nullptr);
    if (state.commandPool != VK_NULL_HANDLE) vkDestroyCommandPool(state.device, state.commandPool, nullptr);
    vkDestroyDevice(state.device, nullptr);
  }
  state.pipelineCache = VK_NULL_HANDLE;
  state.commandPool = VK_NULL_HANDLE;
  state.device = VK_NULL_HANDLE;
  if (state.instance != VK_NULL_HANDLE) {
    if (state.surface != VK_NULL_HANDLE) vkDestroySurfaceKHR(state.instance, state.surface, nullptr);
    const auto destroyMessenger = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(state.instance, "vkDestroyDebugUtilsMessengerEXT"));
    if (state.messenger != VK_NULL_HANDLE && destroyMessenger) {
      destroyMessenger(state.instance, state.messenger, nullptr);
    }
    vkDestroyInstance(state.instance, nullptr);
  }
  state.surface = VK_NULL_HANDLE;
  state.messenger = VK_NULL_HANDLE;
  state.instance = VK_NULL_HANDLE;
  {
    // Held so no other thread touches tracked while it is cleared.
    std::lock_guard lock(state.trackedLock);
    state.tracked.clear();
  }
  // Drops the sink and the text the facts held, so no message reaches the caller after teardown.
  state.messageSink = nullptr;
  state.keptCache.note.clear();
  state.facts.deviceName.clear();
  state.facts.driverText.clear();
  state.facts.localReadSource.clear();
}

}  // namespace lum::vulkan::detail
