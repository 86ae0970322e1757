/*
 * Keeps a colour picture and its depth picture at the requested size, making both again whenever
 * either is missing or a different size.
 */
#include "places/common/DrawnPicture.h"

#include "os/Log.h"
#include "render/TextureDescription.h"

namespace lum {

bool ensurePictureWithDepth(RenderDevice& device, PixelSize size, std::shared_ptr<RenderTarget>& picture,
                            std::shared_ptr<RenderTarget>& depth, const char* tag) {
  // A null target never fits, so a pair dropped after a failure is remade on the next call.
  const auto fits = [size](const std::shared_ptr<RenderTarget>& target) {
    return target && target->description().width == size.width && target->description().height == size.height;
  };
  if (fits(picture) && fits(depth)) return true;
  // Both are remade even if only one was off, so the pair always shares one size.
  picture = device.createRenderTarget(describePicture(size.width, size.height, PixelFormat::RGBA16Float));
  depth = device.createRenderTarget(describePicture(size.width, size.height, PixelFormat::Depth32Float));
  if (picture && depth) return true;
  logErr("%s: the %ux%u picture could not be made, so this frame shows nothing new; the next frame tries again.\n",
         tag, size.width, size.height);
  // Whichever one did get made is dropped too, so callers only ever hold a matching pair or
  // nothing.
  picture.reset();
  depth.reset();
  return false;
}

}  // namespace lum
