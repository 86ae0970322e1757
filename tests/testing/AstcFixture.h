#pragma once
// Stored HDR pictures for tests: RGBA float pixels compressed by the ASTC library in 4×4 blocks, with or
// without the file's 16-byte header, and the library's own one-call decoding to compare against.
#include <cstdint>
#include <vector>

namespace lum::testing {

// width × height pixels of four floats, row after row. Empty when the library refuses.
std::vector<std::uint8_t> astcBlocks(std::uint32_t width, std::uint32_t height, const std::vector<float>& rgba);
// The blocks behind an ASTC file header (magic, 4×4×1 blocks, 24-bit width, height and depth 1).
std::vector<std::uint8_t> astcFile(std::uint32_t width, std::uint32_t height, const std::vector<float>& rgba);
// The whole picture decoded at once on one thread, as half floats.
std::vector<std::uint16_t> astcDecodedWhole(const std::vector<std::uint8_t>& blocks, std::uint32_t width,
                                            std::uint32_t height);
// A picture that varies in every block and reaches well above 1: a smooth gradient with a ripple.
std::vector<float> hdrGradient(std::uint32_t width, std::uint32_t height);

}  // namespace lum::testing
