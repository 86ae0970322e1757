#pragma once
// What a window gives the device and the presenter: the instance extensions it needs, a surface for its
// current native window, its pixel size and a one-line description. The device holds it without owning it.
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

#include "render/Geometry.h"

namespace lum::vulkan {

class WindowSurface {
 public:
  virtual ~WindowSurface() = default;
  virtual std::vector<std::string> instanceExtensions() const = 0;
  // A surface the caller owns and destroys with vkDestroySurfaceKHR, or null with the reason filled.
  virtual VkSurfaceKHR makeSurface(VkInstance instance, std::string& whyNot) = 0;
  // The client area in pixels; 0 by 0 while minimised.
  virtual PixelSize pixelSize() const = 0;
  virtual std::string describe() const = 0;
};

}  // namespace lum::vulkan
