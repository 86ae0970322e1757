#pragma once
// Ordinary picture files (JPEG, PNG, TIFF, BMP, GIF and whatever else the installed picture loaders read)
// decoded into the program's decoded pictures. Every function may run on any thread, several at once; each
// answers an empty result and a reason in words when it fails, and logs nothing (the callers do).
#include <cstdint>
#include <string>
#include <vector>

#include "win/DecodedImage.h"

namespace lum::win {

// The careful decode of the user's own pictures: turned upright by the picture's EXIF orientation, reduced so
// that it stands 2 × `height` pixels tall (0 asks for no reduction, and none is made when the picture is not
// taller than that) with the reduction asked of the loader before the pixels are held, and taken to sRGB from
// an embedded colour profile when it has one. Up to 65,535 pixels a side and 268,435,456 pixels after the
// reduction. `reason` is cleared on success.
DecodedImage decodePictureFitted(const std::string& path, std::uint32_t height, std::string& reason);

// The plain decode, as stored, of pictures up to 16,384 pixels a side. `reason` is left as it was on success.
DecodedImage decodePictureHalf(const std::string& path, std::string& reason);

// The plain decode's straight RGBA bytes, rows top first with no padding; `width` and `height` are 0 until it
// succeeds.
std::vector<std::uint8_t> decodePixels8(const std::string& path, std::uint32_t& width, std::uint32_t& height,
                                        std::string& reason);

}  // namespace lum::win
