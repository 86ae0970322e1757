/*
 * Builds ASTC test data with the astcenc library. astcBlocks compresses float RGBA pixels into 4×4
 * blocks, astcFile puts the 16-byte file header in front of those blocks, and astcDecodedWhole
 * turns blocks back into half floats. Each call allocates its own single-thread context and frees
 * it before returning. Any library failure yields an empty vector, so when compression fails,
 * astcFile returns only the header. hdrGradient makes the float input.
 */
#include "testing/AstcFixture.h"

#include <astcenc.h>

#include <cmath>

namespace lum::testing {
namespace {

// Maps each channel to itself, so compression and decompression both keep R, G, B and A in place.
const astcenc_swizzle kIdentity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};

// Uses the HDR-colour, LDR-alpha profile with 4×4×1 blocks, the fastest preset and one thread.
// Returns nullptr when either setup step fails, which callers turn into an empty result.
astcenc_context* context(unsigned flags) {
  astcenc_config config{};
  if (astcenc_config_init(ASTCENC_PRF_HDR_RGB_LDR_A, 4, 4, 1, ASTCENC_PRE_FASTEST, flags, &config) !=
      ASTCENC_SUCCESS) {
    return nullptr;
  }
  astcenc_context* made = nullptr;
  return astcenc_context_alloc(&config, 1, &made) == ASTCENC_SUCCESS ? made : nullptr;
}

}  // namespace

std::vector<std::uint8_t> astcBlocks(std::uint32_t width, std::uint32_t height, const std::vector<float>& rgba) {
  astcenc_context* made = context(0);
  if (made == nullptr) return {};
  // Copied because the image holds non-const slice pointers, which the const input cannot give.
  std::vector<float> pixels = rgba;
  void* slices[1] = {pixels.data()};
  astcenc_image image{width, height, 1, ASTCENC_TYPE_F32, slices};
  // Sizes the output as 16 bytes per block, rounding partial blocks up: 10×6 pixels make 3×2
  // blocks, so 96 bytes.
  std::vector<std::uint8_t> blocks(std::size_t{(width + 3) / 4} * ((height + 3) / 4) * 16);
  const bool done =
      astcenc_compress_image(made, &image, &kIdentity, blocks.data(), blocks.size(), 0) == ASTCENC_SUCCESS;
  // The context is freed on success and failure alike, before the result is chosen.
  astcenc_context_free(made);
  return done ? blocks : std::vector<std::uint8_t>();
}

std::vector<std::uint8_t> astcFile(std::uint32_t width, std::uint32_t height, const std::vector<float>& rgba) {
  // The magic bytes come first, then the block size 4, 4, 1.
  std::vector<std::uint8_t> file = {0x13, 0xAB, 0xA1, 0x5C, 4, 4, 1};
  // Each of width, height and depth is written as 3 little-endian bytes: width 300 (0x12C) gives
  // 0x2C, 0x01, 0x00. This makes the header 7 + 9 = 16 bytes, and bits above 24 are dropped.
  for (const std::uint32_t side : {width, height, 1u}) {
    for (int i = 0; i < 3; ++i) file.push_back(static_cast<std::uint8_t>(side >> (8 * i)));
  }
  const std::vector<std::uint8_t> blocks = astcBlocks(width, height, rgba);
  file.insert(file.end(), blocks.begin(), blocks.end());
  return file;
}

std::vector<std::uint16_t> astcDecodedWhole(const std::vector<std::uint8_t>& blocks, std::uint32_t width,
                                            std::uint32_t height) {
  astcenc_context* made = context(ASTCENC_FLG_DECOMPRESS_ONLY);
  if (made == nullptr) return {};
  // Four half floats per pixel, so a 4×4 picture needs 64 values.
  std::vector<std::uint16_t> halves(std::size_t{width} * height * 4);
  void* slices[1] = {halves.data()};
  astcenc_image image{width, height, 1, ASTCENC_TYPE_F16, slices};
  const bool done =
      astcenc_decompress_image(made, blocks.data(), blocks.size(), &image, &kIdentity, 0) == ASTCENC_SUCCESS;
  astcenc_context_free(made);
  return done ? halves : std::vector<std::uint16_t>();
}

std::vector<float> hdrGradient(std::uint32_t width, std::uint32_t height) {
  std::vector<float> rgba;
  rgba.reserve(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Red runs from 0.05 to just under 6.05 across x, and green from 0.2 to just under 3.2 down
      // y. Blue ripples between 0 and 2 along x + 2y, and alpha stays 1. The first pixel is (0.05,
      // 0.2, 1, 1).
      const float u = static_cast<float>(x) / static_cast<float>(width);
      const float v = static_cast<float>(y) / static_cast<float>(height);
      rgba.insert(rgba.end(), {6.0f * u + 0.05f, 0.2f + 3.0f * v, 1.0f + std::sin(0.37f * (x + 2.0f * y)), 1.0f});
    }
  }
  return rgba;
}

}  // namespace lum::testing
