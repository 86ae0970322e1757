#pragma once
// On the software graphics the code a pipeline runs is compiled at its first draw, inside the device's one
// queue: the frames of the place on screen wait behind each compile, for seconds with a large place, whatever
// the priority of the thread that asked for the draw. An opening there is rehearsed first: the place is opened on
// a device of its own, made on the opening's thread so that its queue and its drawing threads run beneath the
// frames as that thread does, and its unseen frames are drawn there. The driver keeps the code it compiled on
// disk, and the same draws on the program's device then load it rather than compile it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "effect/LivePlace.h"
#include "render/vulkan/DeviceOptions.h"

namespace lum {
class AppBundle;
class RenderDevice;
}  // namespace lum

namespace lum::win {

// Makes the device an opening is rehearsed on; null when none could be made (it says why in the log).
using RehearsalDevice = std::function<std::unique_ptr<RenderDevice>()>;

// Whether the software graphics keep the code they compile on disk, given the value of their switch that turns
// that off (MESA_SHADER_CACHE_DISABLE; null when it is not set).
bool driverKeepsCompiledCode(const char* cacheDisabled);

// The maker of rehearsal devices like `device`, from the options it was made with (its window and kept pipeline
// cache left out); empty when a rehearsal would gain nothing: graphics that compile a pipeline's code when the
// pipeline is made, or a driver that keeps nothing on disk (its switch read now, once).
RehearsalDevice rehearsalDevices(const RenderDevice& device, vulkan::DeviceOptions options);

// What a rehearsal opens its place with: as the opening itself.
struct Rehearsal {
  AppBundle* bundle = nullptr;
  LivePlace::Services services;
  std::string beatNetPath;
  std::uint32_t launch = 0;
  PixelSize size;
  std::string shaderFolder;  // where the rehearsal device's kernels are read
};

// Opens the row's place on `device`, draws its unseen frames and closes it, with the device's kernel and ray
// services made for it and gone before it returns. The place is given no folder to keep or cache in. False, with
// one sentence in `why`, when the place could not be opened or drawn there.
bool rehearseOpening(const EffectEntry& entry, RenderDevice& device, const Rehearsal& rehearsal, std::string& why);

}  // namespace lum::win
