/*
 * Turns tight RGBA rows into a toolkit pixbuf and saves it through the toolkit's saver, with a
 * quality of 95 for JPEG and the colour profile passed as base64 when one is given. The pixbuf has
 * no alpha channel for JPEG, so only red, green and blue are copied into it. The linear-light
 * profile is built by the colour engine and serialised in two calls: the first learns its size,
 * the second fills a buffer of that size.
 */
#include "os/PictureWriting.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <lcms2.h>

namespace lum::os {
namespace {

// Copies the first `channels` bytes of each 4-byte source pixel, so a 3-channel pixbuf drops the
// alpha byte; rows are written at the pixbuf's own row stride, which may be wider than width ×
// channels.
GdkPixbuf* pixbufOfRgba(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height,
                        bool keepAlpha) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, keepAlpha, 8, static_cast<int>(width),
                                     static_cast<int>(height));
  // Null when the toolkit could not make the pixbuf, for instance for lack of room.
  if (pixbuf == nullptr) return nullptr;
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const std::size_t stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
  guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* from = rgba.data() + (std::size_t{y} * width + x) * 4;
      guchar* to = rows + y * stride + std::size_t{x} * static_cast<std::size_t>(channels);
      for (int c = 0; c < channels; ++c) to[c] = from[c];
    }
  }
  return pixbuf;
}

}  // namespace

bool writePictureFile(const std::string& path, const char* kind, const std::vector<std::uint8_t>& rgba,
                      std::uint32_t width, std::uint32_t height, const std::string& colourProfile) {
  // This check keeps pixbufOfRgba's reads inside `rgba`: a 2 × 3 picture needs exactly 24 bytes.
  if (width == 0 || height == 0 || rgba.size() != std::size_t{width} * height * 4) return false;
  const bool jpeg = std::string(kind) == "jpeg";
  GdkPixbuf* pixbuf = pixbufOfRgba(rgba, width, height, !jpeg);
  if (pixbuf == nullptr) return false;
  gchar* profile = colourProfile.empty()
                       ? nullptr
                       : g_base64_encode(reinterpret_cast<const guchar*>(colourProfile.data()), colourProfile.size());
  // Three slots hold at most two options, so the slot after the last option stays null and ends
  // both lists as the saver requires.
  char* keys[3] = {};
  char* values[3] = {};
  int count = 0;
  if (jpeg) {
    keys[count] = const_cast<char*>("quality");
    values[count++] = const_cast<char*>("95");
  }
  if (profile != nullptr) {
    keys[count] = const_cast<char*>("icc-profile");
    values[count++] = profile;
  }
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_savev(pixbuf, path.c_str(), kind, keys, values, &error);
  // Only success is reported; the saver's message is dropped.
  if (error != nullptr) g_error_free(error);
  // The encoded profile is freed only after saving, because `values` points into it.
  g_free(profile);
  g_object_unref(pixbuf);
  return saved;
}

std::string linearLightProfile() {
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  // One gamma 1.0 curve serves all three channels and is freed once, as it was made once.
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {linear, linear, linear};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(linear);
  std::string bytes;
  cmsUInt32Number size = 0;
  // A null buffer asks only for the size; if the second call fails, the bytes are cleared so that
  // an empty result means there is no profile.
  if (profile != nullptr && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
    bytes.resize(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) bytes.clear();
  }
  if (profile != nullptr) cmsCloseProfile(profile);
  return bytes;
}

}  // namespace lum::os
