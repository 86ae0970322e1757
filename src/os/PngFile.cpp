/*
 * Writes RGBA pixels as a PNG through libpng's simplified interface; a row stride of 0 tells it
 * the rows are tight, width × 4 bytes each.
 */
#include "os/PngFile.h"

#include <png.h>

#include <cstdio>

namespace lum::os {

bool writePng(const std::string& path, std::uint32_t width, std::uint32_t height,
              const std::vector<std::byte>& pixels) {
  // Extra bytes past width × height × 4 are ignored.
  if (pixels.size() < std::size_t{width} * height * 4) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  const int written = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr);
  png_image_free(&image);
  return written != 0;
}

}  // namespace lum::os
