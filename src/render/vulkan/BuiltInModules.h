#pragma once
// Shader modules the program carries in its own memory rather than in the Shaders folder: the presenter's
// output pass (lumPresentVertex, lumPresentFragment, lumStretchAcrossFragment) and the tessellation stages
// (lumTessellationPatchVertex, lumTessellationFactors). Their words are generated at build time from
// shaders/builtin.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lum {
class RenderDevice;
}

namespace lum::vulkan {

// Registers a module held in the program under `name` in the device's module cache, so pipelines can be made
// from it by name; false with `why` when the device is not this backend's or the cache refuses it.
bool registerBuiltInModule(RenderDevice& device, std::string_view name, const void* bytes, std::size_t length,
                           std::string& why);

namespace detail {

class ModuleCache;

// The words of a built-in module; empty for a name the program does not carry.
std::span<const std::uint32_t> builtInModuleWords(std::string_view name);

// Registers one of the program's own modules with the cache.
bool registerBuiltIn(ModuleCache& cache, std::string_view name, std::string& why);

}  // namespace detail
}  // namespace lum::vulkan
