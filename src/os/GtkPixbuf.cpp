#include "os/GtkPixbuf.h"

#include <gdk/gdk.h>

#include <cstring>

namespace lum::os {

// Cairo's ARGB32 is the program's own layout (premultiplied 0xAARRGGBB words), and the toolkit undoes the
// premultiplication as it copies the surface out.
GdkPixbuf* pixbufOf(const PremultipliedPicture& picture) {
  const auto width = static_cast<int>(picture.width);
  const auto height = static_cast<int>(picture.height);
  if (width <= 0 || height <= 0 || picture.pixels.size() != std::size_t(width) * std::size_t(height)) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* rows = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    std::memcpy(rows + std::size_t(y) * std::size_t(stride), picture.pixels.data() + std::size_t(y) * std::size_t(width),
                std::size_t(width) * sizeof(std::uint32_t));
  }
  cairo_surface_mark_dirty(surface);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, width, height);
  cairo_surface_destroy(surface);
  return pixbuf;
}

}  // namespace lum::os
