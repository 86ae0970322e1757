#pragma once
// A place's look as 8-bit RGBA pixels, read from and written to PNG files.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lum::looks {

struct LookPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // top row first, four bytes a pixel

  LookPicture() = default;
  // A picture of one colour.
  LookPicture(std::uint32_t width, std::uint32_t height, std::uint8_t grey);
  std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) { return rgba.data() + (std::size_t{y} * width + x) * 4; }
  const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const {
    return rgba.data() + (std::size_t{y} * width + x) * 4;
  }
};

// Where a place's look lies in a folder of looks: FOLDER/SLUG.png.
std::string lookPath(const std::string& folder, const std::string& slug);

// The PNG file as 8-bit RGBA, whatever its own format; nothing, with the reason in `why`, when it cannot be read.
std::optional<LookPicture> readLookPicture(const std::string& path, std::string& why);

// Writes the picture as a PNG file, replaced whole; false when it cannot be written.
bool writeLookPicture(const std::string& path, const LookPicture& picture);

}  // namespace lum::looks
