/*
 * Describes a flat picture whose content covers all of it.
 */
#include "render/TextureDescription.h"

namespace lum {

TextureDescription describePicture(std::uint32_t width, std::uint32_t height, PixelFormat format) {
  TextureDescription description;
  description.width = width;
  description.height = height;
  description.format = format;
  // Every field not set here keeps its default: one level, one layer, one sample, depth 1.
  description.content = {0, 0, static_cast<double>(width), static_cast<double>(height)};
  return description;
}

}  // namespace lum
