#pragma once
// A Vulkan surface over an X window, made through the Vulkan loader the render device uses.
#include <vulkan/vulkan_core.h>

#include <string>

namespace lum::os {

// `display` is the Xlib connection (Display*), `window` the X window id. Null with `why` set when the loader
// lacks the Xlib surface or the driver refuses it.
VkSurfaceKHR makeXlibSurface(VkInstance instance, void* display, unsigned long window, std::string& why);

}  // namespace lum::os
