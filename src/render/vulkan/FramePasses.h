#pragma once
// The Vulkan door into one frame: each request of a place is checked, its data copied, and one step added to
// the frame. Refusals are reported once per door, prefixed "The portable door: ".
#include <memory>
#include <vector>

#include "render/FramePasses.h"
#include "render/RenderDevice.h"

namespace lum::vulkan {

class ComputeDevice;
class Frame;

// Empty when the device is not this program's Vulkan device. The door adds the targets its place names with
// `composeReads`, and the targets it keeps, to `screenReads`, which the caller owns.
std::unique_ptr<FramePasses> makeFramePasses(RenderDevice& device, Frame& frame, ComputeDevice* compute,
                                             std::vector<const RenderTarget*>& screenReads);

namespace detail {

// Bytes of one pixel of an upload; 0 for the formats uploads refuse (depth, stencil, compressed, unknown).
unsigned uploadPixelBytes(PixelFormat format);

}  // namespace detail
}  // namespace lum::vulkan
