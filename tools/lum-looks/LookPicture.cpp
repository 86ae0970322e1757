/*
 * Reads PNG files into LookPicture through libpng's simplified API, converted to 8-bit RGBA.
 * Pictures are written back through os::writePng, first to a .new file that is then moved over the
 * path.
 */
#include "LookPicture.h"

#include <png.h>

#include <cstddef>

#include "os/Files.h"
#include "os/PngFile.h"

namespace lum::looks {
namespace {

// A picture larger than this is no place's look: its file is refused before its rows are read.
constexpr std::uint32_t kLargestSide = 16384;

}  // namespace

LookPicture::LookPicture(std::uint32_t w, std::uint32_t h, std::uint8_t grey)
    : width(w), height(h), rgba(std::size_t{w} * h * 4, grey) {
  // Every byte starts as grey; then every fourth byte, the alpha, is set to 255 so that the
  // picture is opaque.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0xFF;
}

std::string lookPath(const std::string& folder, const std::string& slug) { return folder + "/" + slug + ".png"; }

std::optional<LookPicture> readLookPicture(const std::string& path, std::string& why) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    why = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  // The size is checked from the header before any pixel buffer is made, so a picture is never
  // larger than 16384 x 16384 x 4 bytes.
  if (image.width == 0 || image.height == 0 || image.width > kLargestSide || image.height > kLargestSide) {
    why = "its size is not that of a look";
    png_image_free(&image);
    return std::nullopt;
  }
  // Setting the format after the header is read asks libpng to convert whatever the file holds
  // into RGBA. PNG_IMAGE_SIZE then gives width*height*4 bytes, and a row stride of 0 means the
  // rows lie packed one after another.
  image.format = PNG_FORMAT_RGBA;
  LookPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
    why = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

bool writeLookPicture(const std::string& path, const LookPicture& picture) {
  const auto* first = reinterpret_cast<const std::byte*>(picture.rgba.data());
  const std::string written = path + ".new";
  // The path is replaced only when the .new file was written, since && skips the move otherwise.
  return os::writePng(written, picture.width, picture.height,
                      std::vector<std::byte>(first, first + picture.rgba.size())) &&
         os::moveFile(written, path) == 0;
}

}  // namespace lum::looks
