#include "os/PictureFile.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "os/Files.h"

namespace lum::os {
namespace {

constexpr std::size_t largestPictureFile = 256u << 20;

std::uint32_t premultiplied(std::uint32_t value, std::uint32_t alpha) { return (value * alpha + 127) / 255; }

// The file's bytes are read here, as every file of the program is, and only then handed to the loaders, so a
// named pipe or a folder in the picture's place is refused instead of waited on. Null with `why` set.
GdkPixbuf* decodedPicture(const std::string& path, std::string& why) {
  const std::vector<std::byte> bytes = readAll(path, largestPictureFile);
  if (bytes.empty()) {
    why = "the picture could not be read";
    return nullptr;
  }
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  const bool written =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
  // A loader is always closed; after a failed write its own answer adds nothing.
  const bool decoded = gdk_pixbuf_loader_close(loader, written ? &error : nullptr) && written;
  GdkPixbuf* pixbuf = decoded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf != nullptr) {
    g_object_ref(pixbuf);
  } else {
    why = error != nullptr ? error->message : "the picture's format is not one the program can read";
  }
  if (error != nullptr) g_error_free(error);
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace

PremultipliedPicture readPremultipliedPicture(const std::string& path, std::string& why) {
  GdkPixbuf* pixbuf = decodedPicture(path, why);
  if (pixbuf == nullptr) return {};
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
