/*
 * Holds the last pixel steps of the decodes. orientPixels copies each output pixel from the stored
 * spot that sourceOf picks. rgba8ToLinearHalves maps each byte through a once-built sRGB curve
 * table, premultiplies by alpha and packs half floats, two pixels at a time with 256-bit vectors.
 * Both first check with holdsPicture that the span covers every row the size and stride name.
 */
#include "win/PicturePixels.h"

#include <immintrin.h>

#include <array>
#include <cmath>

namespace lum {
namespace {

// Where output pixel (x, y) of the upright picture is read from in the stored one.
struct SourceSpot {
  std::uint32_t column = 0;
  std::uint32_t row = 0;
};

// Orientation 6 on a stored 4 by 3 picture gives a 3 by 4 output; output (0, 0) reads column 0,
// row 2, so the stored bottom-left corner becomes the top-left.
SourceSpot sourceOf(int orientation, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
  switch (orientation) {
    case 2: return {width - 1 - x, y};
    case 3: return {width - 1 - x, height - 1 - y};
    case 4: return {x, height - 1 - y};
    case 5: return {y, x};
    case 6: return {y, height - 1 - x};
    case 7: return {width - 1 - y, height - 1 - x};
    case 8: return {width - 1 - y, x};
    default: return {x, y};
  }
}

bool holdsPicture(std::size_t byteCount, std::uint32_t width, std::uint32_t height, std::size_t stride) {
  if (width == 0 || height == 0 || stride < std::size_t{width} * 4) return false;
  // The last row needs only width × 4 bytes, not a full stride: width 2, height 3, stride 12 needs
  // 24 + 8 = 32 bytes.
  return byteCount >= stride * (height - 1) + std::size_t{width} * 4;
}

// The sRGB decoding curve for every byte value.
const std::array<float, 256>& linearOfByte() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> values{};
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      // The standard sRGB decoding curve, built once on first use as a function-local static.
      values[i] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return values;
  }();
  return table;
}

std::uint16_t halfOf(float value) {
  // Rounds to the nearest half with F16C, as the pair form does.
  return static_cast<std::uint16_t>(_cvtss_sh(value, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}

void pixelToHalves(const std::uint8_t* p, const std::array<float, 256>& linear, std::uint16_t* out) {
  // Colours are premultiplied: each linear value is scaled by alpha / 255, and alpha itself is
  // stored linearly.
  const float a = static_cast<float>(p[3]) / 255.0f;
  out[0] = halfOf(linear[p[0]] * a);
  out[1] = halfOf(linear[p[1]] * a);
  out[2] = halfOf(linear[p[2]] * a);
  out[3] = halfOf(a);
}

// Two pixels a 256-bit vector: the colours' curve values and 1 for alpha, all times the pixel's alpha, so each
// value is the same single product the one-pixel form makes.
void pixelPairToHalves(const std::uint8_t* p, const std::array<float, 256>& linear, std::uint16_t* out) {
  const float a0 = static_cast<float>(p[3]) / 255.0f;
  const float a1 = static_cast<float>(p[7]) / 255.0f;
  const __m256 curve = _mm256_setr_ps(linear[p[0]], linear[p[1]], linear[p[2]], 1.0f, linear[p[4]], linear[p[5]],
                                      linear[p[6]], 1.0f);
  const __m256 alpha = _mm256_setr_ps(a0, a0, a0, a0, a1, a1, a1, a1);
  // The same float products as pixelToHalves with the same rounding, so odd and even pixels come
  // out identical.
  const __m128i halves = _mm256_cvtps_ph(_mm256_mul_ps(curve, alpha), _MM_FROUND_TO_NEAREST_INT);
  // Eight halves, 16 bytes, stored unaligned, since out is only 2-byte aligned.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), halves);
}

}  // namespace

std::vector<std::uint8_t> orientPixels(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                       std::uint32_t height, std::size_t stride, int orientation,
                                       std::uint32_t& widthOut, std::uint32_t& heightOut) {
  widthOut = 0;
  heightOut = 0;
  if (!holdsPicture(pixels.size(), width, height, stride)) return {};
  // Any orientation outside 1 to 8 is treated as upright.
  if (orientation < 1 || orientation > 8) orientation = 1;
  const bool turned = orientation >= 5;
  const std::uint32_t outWidth = turned ? height : width;
  const std::uint32_t outHeight = turned ? width : height;
  std::vector<std::uint8_t> upright(std::size_t{outWidth} * outHeight * 4);
  std::uint8_t* out = upright.data();
  for (std::uint32_t y = 0; y < outHeight; ++y) {
    for (std::uint32_t x = 0; x < outWidth; ++x, out += 4) {
      const SourceSpot spot = sourceOf(orientation, x, y, width, height);
      // The column is widened before multiplying, and row × stride is taken in size_t, so offsets
      // beyond 4 GiB do not wrap.
      const std::uint8_t* from = pixels.data() + spot.row * stride + std::size_t{spot.column} * 4;
      out[0] = from[0];
      out[1] = from[1];
      out[2] = from[2];
      out[3] = from[3];
    }
  }
  widthOut = outWidth;
  heightOut = outHeight;
  return upright;
}

DecodedImage rgba8ToLinearHalves(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                 std::uint32_t height, std::size_t stride) {
  if (!holdsPicture(pixels.size(), width, height, stride)) return {};
  const std::array<float, 256>& linear = linearOfByte();
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(std::size_t{width} * height * 4);
  for (std::uint32_t r = 0; r < height; ++r) {
    const std::uint8_t* in = pixels.data() + r * stride;
    // Rows are written bottom first: with height 3, input row 0 goes to output row 2.
    std::uint16_t* out = image.pixels.data() + std::size_t{height - 1 - r} * width * 4;
    std::uint32_t x = 0;
    // Width 5 does pairs at x = 0 and 2, then the single pixel at 4.
    for (; x + 2 <= width; x += 2) pixelPairToHalves(in + std::size_t{x} * 4, linear, out + std::size_t{x} * 4);
    if (x < width) pixelToHalves(in + std::size_t{x} * 4, linear, out + std::size_t{x} * 4);
  }
  return image;
}

}  // namespace lum
