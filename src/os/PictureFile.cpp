#include "os/PictureFile.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace lum::os {
namespace {

std::uint32_t premultiplied(std::uint32_t value, std::uint32_t alpha) { return (value * alpha + 127) / 255; }

}  // namespace

PremultipliedPicture readPremultipliedPicture(const std::string& path, std::string& why) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
  if (pixbuf == nullptr) {
    why = error != nullptr ? error->message : "the picture could not be read";
    if (error != nullptr) g_error_free(error);
    return {};
  }
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  PremultipliedPicture picture;
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3 || width <= 0 || height <= 0) {
    why = "the picture's pixels are not of a kind the program can use";
    g_object_unref(pixbuf);
    return {};
  }
  const guchar* rows = gdk_pixbuf_read_pixels(pixbuf);
  picture.width = static_cast<std::uint32_t>(width);
  picture.height = static_cast<std::uint32_t>(height);
  picture.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const guchar* p = rows + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x, p += channels) {
      const std::uint32_t a = alpha ? p[3] : 255u;
      picture.pixels.push_back(a << 24 | premultiplied(p[0], a) << 16 | premultiplied(p[1], a) << 8 |
                               premultiplied(p[2], a));
    }
  }
  g_object_unref(pixbuf);
  return picture;
}

}  // namespace lum::os
