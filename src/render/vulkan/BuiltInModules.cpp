/*
 * Adds modules held in program memory to a module cache. One entry takes the caller's bytes for a
 * render device and reaches its cache only through this backend's device type. The other looks up
 * the program's own words by name.
 */
#include "render/vulkan/BuiltInModules.h"

#include "render/vulkan/ModuleCache.h"
#include "render/vulkan/VulkanDeviceImpl.h"

namespace lum::vulkan {

bool registerBuiltInModule(RenderDevice& device, std::string_view name, const void* bytes, std::size_t length,
                           std::string& why) {
  auto* impl = dynamic_cast<detail::VulkanDeviceImpl*>(&device);
  if (impl == nullptr) {
    why = "the device was not made by this Vulkan backend";
    return false;
  }
  return impl->modules.addBuiltIn(name, std::span(static_cast<const std::byte*>(bytes), length), why);
}

namespace detail {

bool registerBuiltIn(ModuleCache& cache, std::string_view name, std::string& why) {
  // A name the program does not carry gives empty words, which are passed on as an empty byte
  // span.
  return cache.addBuiltIn(name, std::as_bytes(builtInModuleWords(name)), why);
}

}  // namespace detail
}  // namespace lum::vulkan
