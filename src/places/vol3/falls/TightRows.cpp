/*
 * Returns read-back RGBA16Float pixels with rows of exactly width × 8 bytes. Unpadded rows are
 * handed out directly from the read-back; padded ones are copied row by row into `tight`. width
 * and height are set only on success.
 */
#include "places/vol3/falls/TightRows.h"

#include <cstring>

#include "render/PixelFormat.h"

namespace lum {

const std::uint8_t* tightRows(const PixelsBack& back, std::vector<std::uint8_t>& tight, std::uint32_t& width,
                              std::uint32_t& height) {
  const std::uint32_t w = back.rect.width;
  const std::uint32_t h = back.rect.height;
  const std::uint64_t row = std::uint64_t(w) * 8;
  if (!back.ready || back.format != PixelFormat::RGBA16Float || w == 0 || h == 0 || back.rowBytes < row ||
      back.pixels.size() < back.rowBytes * h) {
    return nullptr;
  }
  width = w;
  height = h;
  if (back.rowBytes == row) return back.pixels.data();
  tight.resize(row * h);
  for (std::uint32_t y = 0; y < h; ++y) std::memcpy(tight.data() + row * y, back.pixels.data() + back.rowBytes * y, row);
  return tight.data();
}

}  // namespace lum
