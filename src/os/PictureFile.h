#pragma once
// A picture file read whole into premultiplied BGRA pixels, through the toolkit's picture loaders (PNG, JPEG,
// GIF, TIFF, BMP, WebP and the others installed).
#include <cstdint>
#include <string>
#include <vector>

namespace lum::os {

struct PremultipliedPicture {
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, colour already multiplied by alpha, top row first
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The picture at the UTF-8 path; empty with `why` set to the loader's reason when it cannot be read.
PremultipliedPicture readPremultipliedPicture(const std::string& path, std::string& why);

}  // namespace lum::os
