#pragma once
// Writes 8-bit RGBA rows as a PNG file: the pictures that tools and tests grab for a person to look at.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lum::os {

// False when the file cannot be written; the pixels are width × height × 4 bytes, top row first.
bool writePng(const std::string& path, std::uint32_t width, std::uint32_t height,
              const std::vector<std::byte>& pixels);

}  // namespace lum::os
