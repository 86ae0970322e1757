/*
 * Reuses the current target when its width and height match. Otherwise it asks the device for a
 * new RGBA16Float target, logging and answering empty when the device refuses.
 */
#include "render/OffscreenSurface.h"

#include <string>

#include "os/Log.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr const char* kTag = "Surface 1.0";

}  // namespace

std::shared_ptr<RenderTarget> Surface::ensure(RenderDevice& device, const std::shared_ptr<RenderTarget>& current,
                                              std::uint32_t width, std::uint32_t height, std::uint8_t usage,
                                              std::string_view name) {
  // Only the size is compared: a different usage byte alone keeps the old target, whose
  // description still carries the old byte.
  if (current && current->description().width == width && current->description().height == height) return current;
  TextureDescription description = describePicture(width, height, PixelFormat::RGBA16Float);
  description.callerByte0 = usage;
  std::shared_ptr<RenderTarget> made = device.createRenderTarget(description);
  const std::string named{name};
  if (!made) {
    logErr("%s: could not allocate the %ux%u surface %s is drawn into before it is developed to the screen, so this "
           "frame is being skipped.\nThe next frame tries again.  This is the machine being short of graphics "
           "memory.\n",
           kTag, width, height, named.c_str());
    // Empty, not the old target, so the caller that stores the answer lets the old one go and
    // skips the frame.
    return nullptr;
  }
  if (verbose()) logErr("%s: %s target now %ux%u\n", kTag, named.c_str(), width, height);
  return made;
}

}  // namespace lum
