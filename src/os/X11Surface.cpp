#include "os/X11Surface.h"

#include <X11/Xlib.h>
#include <vulkan/vulkan_xlib.h>

#include "os/SharedLibrary.h"

namespace lum::os {
namespace {

// The loader is already open in the process (the render device opened it); opening it again here only takes
// another reference and keeps the program free of a link-time dependency on it.
PFN_vkGetInstanceProcAddr loaderEntry() {
  static const SharedLibrary loader("libvulkan.so.1");
  return reinterpret_cast<PFN_vkGetInstanceProcAddr>(loader.find("vkGetInstanceProcAddr"));
}

}  // namespace

VkSurfaceKHR makeXlibSurface(VkInstance instance, void* display, unsigned long window, std::string& why) {
  const PFN_vkGetInstanceProcAddr entry = loaderEntry();
  const auto create = entry == nullptr ? nullptr
                                       : reinterpret_cast<PFN_vkCreateXlibSurfaceKHR>(
                                             entry(instance, "vkCreateXlibSurfaceKHR"));
  if (create == nullptr) {
    why = "the graphics driver offers no way to show a picture in an X11 window (vkCreateXlibSurfaceKHR is "
          "missing).  Install the newest graphics driver from your graphics card maker's web site.";
    return VK_NULL_HANDLE;
  }
  VkXlibSurfaceCreateInfoKHR info{};
  info.sType = VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR;
  info.dpy = static_cast<Display*>(display);
  info.window = static_cast<Window>(window);
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  const VkResult result = create(instance, &info, nullptr, &surface);
  if (result != VK_SUCCESS) {
    why = "the graphics driver would not show a picture in the window (Vulkan's answer " +
          std::to_string(static_cast<int>(result)) +
          ").  Install the newest graphics driver from your graphics card maker's web site.";
    return VK_NULL_HANDLE;
  }
  return surface;
}

}  // namespace lum::os
