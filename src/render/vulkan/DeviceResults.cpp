// The single way the Vulkan backend reports: result checks with their remedies, refusals, the validation
// layer's findings, and the warm-up thread's silence.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "render/vulkan/DeviceState.h"

namespace lum::vulkan::detail {
namespace {

thread_local bool quiet = false;

const char* sourceLabel(MessageSource source) {
  switch (source) {
    case MessageSource::Validation: return "validation";
    case MessageSource::Driver: return "driver";
    default: return "backend";
  }
}

const char* remedyFor(VkResult result) {
  switch (result) {
    case VK_ERROR_INCOMPATIBLE_DRIVER:
    case VK_ERROR_FEATURE_NOT_PRESENT:
    case VK_ERROR_EXTENSION_NOT_PRESENT:
    case VK_ERROR_INITIALIZATION_FAILED:
      return "The graphics driver could not do what was asked.  Updating the graphics driver is the remedy.";
    case VK_ERROR_OUT_OF_HOST_MEMORY:
    case VK_ERROR_OUT_OF_DEVICE_MEMORY:
      return "The graphics card's memory, or the computer's, is full.  Closing other programs that draw is the "
             "thing to try.";
    case VK_ERROR_DEVICE_LOST:
      return "The graphics driver stopped this program's graphics (a driver reset or crash, or the card removed).  "
             "Nothing more can be drawn until the program makes its graphics again; if it repeats, updating the "
             "graphics driver is the remedy.";
    case VK_ERROR_NATIVE_WINDOW_IN_USE_KHR:
      return "Something else already draws into this window with Vulkan or another graphics library.  This is a "
             "fault in the program: one window, one swap chain.";
    case VK_ERROR_SURFACE_LOST_KHR:
      return "The window the pictures were shown in is gone (closed by the window system, or its display unplugged "
             "or ended).  Opening the program again shows them in a new window.";
    default:
      return "This is a fault in the program, not in this computer or anything you did.";
  }
}

// Findings of this machine's validation layer (1.3.239) that only say it predates an extension the device
// uses (dynamic rendering local read, from Vulkan 1.4): it warns that it cannot check the extension, and calls
// the extension's records and its layout unknown. Matched by the layer's message number and by a text that
// names the local-read extension, record or layout, in this one list, so that every other finding still reaches
// the log and fails a validated run. A barrier inside a rendering names none of them: it is passed over only on
// a device made with local read, which allows it.
struct OlderLayerFinding {
  std::uint32_t number;
  std::string_view mustName;
  bool onlyWithLocalRead = false;
};

constexpr std::array<OlderLayerFinding, 10> kOlderLayerFindings{{
    // VUID_Undefined, a number the layer gives many findings: its warning about the extension, and the
    // local-read layout (by its number) outside the core layouts.
    {0x79de34d4, "Device Extension VK_KHR_dynamic_rendering_local_read is not supported"},
    {0x79de34d4, "(1000232000)"},
    {0x901f59ec, "(1000232000)"},     // VUID-VkDeviceCreateInfo-pNext-pNext: the local-read feature record
    // Draws that read their target in place: the local-read layout, named by its number, in barriers, in the
    // attachments of a rendering and in input attachments; a pipeline with input attachments and no render pass
    // object, and its record of input attachment indices; and a barrier between draws inside a rendering, which
    // local read allows.
    {0x1798d061, "(1000232002)"},     // VUID-VkGraphicsPipelineCreateInfo-pNext-pNext: the input indices record
    {0x18a78435, "(1000232000)"},     // VUID-VkImageMemoryBarrier2-newLayout-parameter
    {0xf3ed55bf, "(1000232000)"},     // VUID-VkImageMemoryBarrier2-oldLayout-parameter
    {0x4d3f9c2c, "(1000232000)"},     // VUID-VkRenderingAttachmentInfo-imageLayout-parameter
    {0x62405e2d, "Unhandled VkImageLayout"},  // VUID-VkWriteDescriptorSet-descriptorType-04151
    {0x399b0a5e, "InputAttachment"},  // VUID-VkGraphicsPipelineCreateInfo-renderPass-06061
    {0x3a408d6f, "a dynamic render pass instance is active", true},  // VUID-vkCmdPipelineBarrier2-None-06191
}};

bool olderLayerFinding(std::int32_t number, std::string_view text, bool localRead) {
  for (const OlderLayerFinding& known : kOlderLayerFindings) {
    if (static_cast<std::uint32_t>(number) != known.number || (known.onlyWithLocalRead && !localRead)) continue;
    if (text.find(known.mustName) != std::string_view::npos) return true;
  }
  return false;
}

bool statusMessage(std::string_view id) {
  if (id == "CURRENT-VALIDATION-ENABLED") return true;
  return id.size() >= 29 && (id.find("createinstance-status-message") != std::string_view::npos ||
                             id.find("CreateInstance-status-message") != std::string_view::npos);
}

}  // namespace

const char* resultName(VkResult result) {
  switch (static_cast<int>(result)) {
    case 0: return "VK_SUCCESS";
    case 1: return "VK_NOT_READY";
    case 2: return "VK_TIMEOUT";
    case 5: return "VK_INCOMPLETE";
    case 1000001003: return "VK_SUBOPTIMAL_KHR";
    case -1: return "VK_ERROR_OUT_OF_HOST_MEMORY";
    case -2: return "VK_ERROR_OUT_OF_DEVICE_MEMORY";
    case -3: return "VK_ERROR_INITIALIZATION_FAILED";
    case -4: return "VK_ERROR_DEVICE_LOST";
    case -5: return "VK_ERROR_MEMORY_MAP_FAILED";
    case -6: return "VK_ERROR_LAYER_NOT_PRESENT";
    case -7: return "VK_ERROR_EXTENSION_NOT_PRESENT";
    case -8: return "VK_ERROR_FEATURE_NOT_PRESENT";
    case -9: return "VK_ERROR_INCOMPATIBLE_DRIVER";
    case -10: return "VK_ERROR_TOO_MANY_OBJECTS";
    case -11: return "VK_ERROR_FORMAT_NOT_SUPPORTED";
    case -12: return "VK_ERROR_FRAGMENTED_POOL";
    case -1000000000: return "VK_ERROR_SURFACE_LOST_KHR";
    case -1000000001: return "VK_ERROR_NATIVE_WINDOW_IN_USE_KHR";
    case -1000001004: return "VK_ERROR_OUT_OF_DATE_KHR";
    case -1000003001: return "VK_ERROR_INCOMPATIBLE_DISPLAY_KHR";
    case -1000012000: return "VK_ERROR_INVALID_SHADER_NV";
    case -1000069000: return "VK_ERROR_OUT_OF_POOL_MEMORY";
    case -1000255000: return "VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT";
    default: return "a Vulkan error with no name here";
  }
}

void DeviceState::report(MessageKind kind, MessageSource source, std::string id, std::string text) {
  if (quiet) return;
  if (messageSink) {
    messageSink(DeviceMessage{kind, source, std::move(id), std::move(text)});
    return;
  }
  if (kind == MessageKind::Note) return;
  std::fprintf(stderr, "Vulkan %s: %s%s%s\n", sourceLabel(source), id.c_str(), id.empty() ? "" : ": ",
               text.c_str());
}

void DeviceState::refuse(std::string text) {
  report(MessageKind::Error, MessageSource::Backend, std::string{}, std::move(text));
}

bool DeviceState::checkResult(VkResult result, std::string_view step) {
  if (result == VK_SUCCESS) return true;
  const std::uint64_t count = quiet ? 0 : 1;
  switch (result) {
    case VK_ERROR_INCOMPATIBLE_DRIVER:
    case VK_ERROR_FEATURE_NOT_PRESENT:
    case VK_ERROR_EXTENSION_NOT_PRESENT:
    case VK_ERROR_INITIALIZATION_FAILED:
      driverRefusals.fetch_add(count);
      break;
    case VK_ERROR_OUT_OF_HOST_MEMORY:
    case VK_ERROR_OUT_OF_DEVICE_MEMORY:
      memoryFailures.fetch_add(count);
      break;
    case VK_ERROR_DEVICE_LOST:
      lost.exchange(true);
      break;
    default:
      break;
  }
  refuse(std::string{step} + " failed (" + resultName(result) + ").  " + remedyFor(result));
  return false;
}

bool beQuiet() {
  const bool previous = quiet;
  quiet = true;
  return previous;
}

void endQuiet(bool previous) { quiet = previous; }

VKAPI_ATTR VkBool32 VKAPI_CALL layerMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                            VkDebugUtilsMessageTypeFlagsEXT types,
                                            const VkDebugUtilsMessengerCallbackDataEXT* data, void* user) {
  if (!user || !data) return VK_FALSE;
  const bool fromValidation = (types & VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT) != 0;
  if (!fromValidation && severity < VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) return VK_FALSE;
  const std::string_view id = data->pMessageIdName ? data->pMessageIdName : "";
  const std::string_view text = data->pMessage ? data->pMessage : "";
  auto& state = *static_cast<DeviceState*>(user);
  if (olderLayerFinding(data->messageIdNumber, text, state.facts.localRead)) return VK_FALSE;
  const bool driver = !fromValidation || statusMessage(id);
  MessageKind kind = MessageKind::Note;
  if (severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) {
    kind = MessageKind::Error;
  } else if (severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) {
    kind = MessageKind::Warning;
  }
  if (kind == MessageKind::Error && !driver) state.validationErrors.fetch_add(1);
  state.report(kind, driver ? MessageSource::Driver : MessageSource::Validation, std::string{id}, std::string{text});
  return VK_FALSE;
}

std::string localReadMessage(const DeviceState& state) {
  std::string text =
      "Vulkan's local read (the feature dynamicRenderingLocalRead of Vulkan 1.4, or the extension "
      "VK_KHR_dynamic_rendering_local_read on Vulkan 1.3), which " +
      state.facts.deviceName;
  if (state.facts.localReadOffered) {
    text +=
        " offers and this device was made without (DeviceOptions::useLocalRead), so the effect must draw it its "
        "second way, which reads a copy of the target.  This is a fault in the program: "
        "an effect asks Capabilities::localRead before it reads its own target";
  } else {
    text +=
        "'s driver does not offer, so the effect must draw it its second way, which reads a copy of the "
        "target.  An effect asks Capabilities::localRead before it reads its own "
        "target, so this is a fault in the program; for the person, updating the graphics driver may bring the "
        "feature";
  }
  return text;
}

}  // namespace lum::vulkan::detail
