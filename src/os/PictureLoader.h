#pragma once
// Picture files read through the toolkit's picture loaders (PNG, JPEG, GIF, TIFF, BMP, WebP and the others
// installed): the first frame only, as straight 8-bit RGBA, with the EXIF orientation and the embedded colour
// profile the loader found left for the caller to apply. The caller chooses the size the loader decodes at
// before any pixel is held, so a large photograph shown small is never held whole.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lum::os {

struct LoadedPicture {
  std::vector<std::uint8_t> rgba;  // straight RGBA, rows top first, width × 4 bytes a row
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t storedWidth = 0;  // the picture's size as the file holds it
  std::uint32_t storedHeight = 0;
  int orientation = 0;         // the EXIF orientation the loader found, 0 when it found none
  std::string colourProfile;   // the embedded ICC profile, empty when there is none
};

struct PictureSizes {
  // Called once the stored size is known and before any pixel is held: sets the size to decode at, or answers
  // false to refuse the picture.
  std::function<bool(std::uint32_t width, std::uint32_t height, std::uint32_t& loadWidth, std::uint32_t& loadHeight)>
      load;
  // Called once the orientation is known: sets the size the pixels are handed over at. Absent: the load size.
  std::function<void(std::uint32_t width, std::uint32_t height, int orientation, std::uint32_t& outWidth,
                     std::uint32_t& outHeight)>
      handOver;
};

// Which step failed: opening the file as a picture (anything but a regular file is refused without waiting on
// it), the size (refused by the caller's `load`, or claiming more pixels than may be read: the words are then in
// `detail`), or the pixels.
enum class LoadFault { none, open, size, pixels };

// The picture at the UTF-8 path; empty with `fault` and the loader's words in `detail` when it cannot be read.
LoadedPicture loadPicture(const std::string& path, const PictureSizes& sizes, LoadFault& fault, std::string& detail);

// Each installed loader's extensions as one text, ".png,.PNG": the loaders left switched off give none.
std::vector<std::string> pictureLoaderExtensionTexts();

}  // namespace lum::os
