#include "os/PictureLoader.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "os/Files.h"
#include "os/PictureHeader.h"

namespace lum::os {
namespace {

constexpr std::size_t chunkBytes = 1 << 16;

// What the size handler learned, shared with the loader's signal.
struct SizeTalk {
  const PictureSizes* sizes = nullptr;
  std::uint32_t storedWidth = 0;
  std::uint32_t storedHeight = 0;
  bool told = false;
  bool refused = false;
  std::string sizeRefusal;  // the loader's own size check's words; empty when the caller refused
};

// The loader's own name for the format it found ("png", "jpeg"); empty before it knows.
std::string formatName(GdkPixbufLoader* loader) {
  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
  if (format == nullptr) return {};
  gchar* name = gdk_pixbuf_format_get_name(format);
  std::string text = name != nullptr ? name : "";
  g_free(name);
  return text;
}

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* talk = static_cast<SizeTalk*>(data);
  talk->told = true;
  talk->storedWidth = width > 0 ? static_cast<std::uint32_t>(width) : 0;
  talk->storedHeight = height > 0 ? static_cast<std::uint32_t>(height) : 0;
  std::uint32_t loadWidth = talk->storedWidth;
  std::uint32_t loadHeight = talk->storedHeight;
  // Every loader is held to the stored size limits, also those of formats whose header is not read beforehand.
  const std::string format = formatName(loader);
  talk->sizeRefusal = storedSizeRefusal(pictureKindName(PictureKind::unknown, format), decodesReduced(format),
                                        talk->storedWidth, talk->storedHeight);
  const bool refused = !talk->sizeRefusal.empty() ||
                       (talk->sizes->load &&
                        !talk->sizes->load(talk->storedWidth, talk->storedHeight, loadWidth, loadHeight));
  if (refused) {
    talk->refused = true;
    loadWidth = 0;
    loadHeight = 0;  // a zero size stops the loader before it holds any pixel
  }
  gdk_pixbuf_loader_set_size(loader, static_cast<int>(loadWidth), static_cast<int>(loadHeight));
}

// A loader that never told the size before reading the pixels: the caller is asked now, and a size it refuses
// is refused all the same.
void askSizeLate(GdkPixbuf* pixbuf, SizeTalk& talk) {
  talk.storedWidth = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf));
  talk.storedHeight = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf));
  std::uint32_t loadWidth = 0;
  std::uint32_t loadHeight = 0;
  if (talk.sizes->load && !talk.sizes->load(talk.storedWidth, talk.storedHeight, loadWidth, loadHeight)) {
    talk.refused = true;
  }
}

std::string takeMessage(GError* error, const char* otherwise) {
  if (error == nullptr) return otherwise;
  std::string message = error->message;
  g_error_free(error);
  return message;
}

// Reads into the chunk; the count read (0 at the end), or -1 on an error.
long readChunk(int file, std::vector<guchar>& chunk) {
  for (;;) {
    const ssize_t count = ::read(file, chunk.data(), chunk.size());
    if (count >= 0 || errno != EINTR) return static_cast<long>(count);
  }
}

// Feeds the whole file to the loader; false with the reason when the file cannot be read or the loader gives up.
// Only a regular file is read: a named pipe or a device in a picture's place is refused without waiting on it.
bool feedFile(const std::string& path, GdkPixbufLoader* loader, const SizeTalk& talk, std::string& detail) {
  int error = 0;
  const int file = openRegularFile(path, O_RDONLY, error);
  if (file < 0) {
    detail = errorText(error);
    return false;
  }
  std::vector<guchar> chunk(chunkBytes);
  bool fed = true;
  while (!talk.refused) {
    const long count = readChunk(file, chunk);
    if (count <= 0) {
      if (count < 0) {
        detail = "the file could not be read";
        fed = false;
      }
      break;
    }
    GError* loaderError = nullptr;
    if (!gdk_pixbuf_loader_write(loader, chunk.data(), static_cast<gsize>(count), &loaderError)) {
      detail = takeMessage(loaderError, "the picture loader gave up");
      fed = false;
      break;
    }
  }
  ::close(file);
  return fed;
}

int orientationOf(GdkPixbuf* pixbuf) {
  const gchar* text = gdk_pixbuf_get_option(pixbuf, "orientation");
  if (text == nullptr) return 0;
  const long value = std::strtol(text, nullptr, 10);
  return value >= 1 && value <= 8 ? static_cast<int>(value) : 0;
}

std::string colourProfileOf(GdkPixbuf* pixbuf) {
  const gchar* text = gdk_pixbuf_get_option(pixbuf, "icc-profile");
  if (text == nullptr) return {};
  gsize length = 0;
  guchar* bytes = g_base64_decode(text, &length);
  std::string profile(reinterpret_cast<const char*>(bytes), length);
  g_free(bytes);
  return profile;
}

// The pixbuf's pixels as tight straight RGBA rows; empty when they are not 8-bit RGB or RGBA.
std::vector<std::uint8_t> rgbaOf(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels != (alpha ? 4 : 3) || width <= 0 || height <= 0) {
    return {};
  }
  const std::size_t stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
  const guchar* rows = gdk_pixbuf_read_pixels(pixbuf);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  std::uint8_t* out = rgba.data();
  for (int y = 0; y < height; ++y) {
    const guchar* p = rows + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x, p += channels, out += 4) {
      out[0] = p[0];
      out[1] = p[1];
      out[2] = p[2];
      out[3] = alpha ? p[3] : 255;
    }
  }
  return rgba;
}

// The loader's picture at the size the caller wants it handed over at (a new reference).
GdkPixbuf* handedOver(GdkPixbuf* pixbuf, const PictureSizes& sizes, const SizeTalk& talk, int orientation) {
  if (!sizes.handOver) return GDK_PIXBUF(g_object_ref(pixbuf));
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  sizes.handOver(talk.storedWidth, talk.storedHeight, orientation, width, height);
  if (width == static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf)) &&
      height == static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf))) {
    return GDK_PIXBUF(g_object_ref(pixbuf));
  }
  return gdk_pixbuf_scale_simple(pixbuf, static_cast<int>(width), static_cast<int>(height), GDK_INTERP_BILINEAR);
}

LoadedPicture pictureOf(GdkPixbuf* pixbuf, const PictureSizes& sizes, const SizeTalk& talk, LoadFault& fault,
                        std::string& detail) {
  LoadedPicture picture;
  picture.orientation = orientationOf(pixbuf);
  picture.colourProfile = colourProfileOf(pixbuf);
  GdkPixbuf* final = handedOver(pixbuf, sizes, talk, picture.orientation);
  if (final != nullptr) picture.rgba = rgbaOf(final);
  if (picture.rgba.empty()) {
    fault = LoadFault::pixels;
    detail = final == nullptr ? "there was no room to resize it" : "its pixels are not of a kind the program can use";
    if (final != nullptr) g_object_unref(final);
    return {};
  }
  picture.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(final));
  picture.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(final));
  picture.storedWidth = talk.storedWidth;
  picture.storedHeight = talk.storedHeight;
  g_object_unref(final);
  fault = LoadFault::none;
  return picture;
}

// Reads the stored size from the file's first bytes and refuses a picture that claims more pixels than may be
// read, before any loader sees it; false with the fault and the reason.
bool storedSizeAllowed(const std::string& path, LoadFault& fault, std::string& detail) {
  int error = 0;
  const std::optional<std::string> start = readUpTo(path, pictureHeaderBytes, &error);
  if (!start) {
    fault = LoadFault::open;
    detail = errorText(error);
    return false;
  }
  const PictureHeader header = readPictureHeader(*start);
  detail = storedSizeRefusal(pictureKindName(header.kind), header.kind == PictureKind::jpeg, header.width,
                             header.height);
  if (detail.empty()) return true;
  fault = LoadFault::size;
  return false;
}

}  // namespace

LoadedPicture loadPicture(const std::string& path, const PictureSizes& sizes, LoadFault& fault, std::string& detail) {
  fault = LoadFault::none;
  if (!storedSizeAllowed(path, fault, detail)) return {};
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  SizeTalk talk;
  talk.sizes = &sizes;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &talk);
  const bool fed = feedFile(path, loader, talk, detail);
  GError* error = nullptr;
  const bool closed = gdk_pixbuf_loader_close(loader, &error);
  const std::string closing = takeMessage(error, "the picture loader gave up");
  LoadedPicture picture;
  if (talk.refused) {
    fault = LoadFault::size;
    detail = talk.sizeRefusal;
  } else if (!fed) {
    fault = talk.told ? LoadFault::pixels : LoadFault::open;
  } else if (!closed || gdk_pixbuf_loader_get_pixbuf(loader) == nullptr) {
    fault = talk.told ? LoadFault::pixels : LoadFault::open;
    detail = closing;
  } else {
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (!talk.told) askSizeLate(pixbuf, talk);
    if (talk.refused) {
      fault = LoadFault::size;
    } else {
      picture = pictureOf(pixbuf, sizes, talk, fault, detail);
    }
  }
  g_object_unref(loader);
  return picture;
}

std::vector<std::string> pictureLoaderExtensionTexts() {
  std::vector<std::string> texts;
  GSList* formats = gdk_pixbuf_get_formats();
  for (GSList* item = formats; item != nullptr; item = item->next) {
    auto* format = static_cast<GdkPixbufFormat*>(item->data);
    if (gdk_pixbuf_format_is_disabled(format)) continue;
    gchar** extensions = gdk_pixbuf_format_get_extensions(format);
    std::string text;
    for (gchar** extension = extensions; extension != nullptr && *extension != nullptr; ++extension) {
      if (!text.empty()) text += ',';
      text += '.';
      text += *extension;
    }
    g_strfreev(extensions);
    texts.push_back(std::move(text));
  }
  g_slist_free(formats);
  return texts;
}

}  // namespace lum::os
