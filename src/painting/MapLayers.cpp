/*
 * Fills a 1024-square RGBA8 layer from a decoded half-float picture. pictureToLayer first checks
 * that the picture has all its pixels. A layer-sized, finite picture is then mapped straight
 * through lookup tables; any other is resampled bilinearly with wrap-around. Both paths divide
 * colour by alpha before sRGB-encoding it, and write alpha linearly. The half tables and the 256
 * sRGB thresholds are function-local statics built on first use, so the first call pays for them.
 * The thresholds are found by bisecting srgbByteExact, so srgbByte follows its rounding.
 */
#include "painting/MapLayers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "win/DecodedImage.h"
#include "win/HalfFloat.h"

namespace lum {
namespace {

// Alpha at or below this counts as clear: colour is written as 0 instead of being divided by a
// near-zero alpha and blown up.
constexpr float kClearAlpha = 1e-4f;

// Alpha is clamped first, so out-of-range values saturate; e.g. 0.5 gives lround(127.5) = 128.
std::uint8_t alphaByte(float a) { return static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f)); }

// Entry i: the smallest value in 0 to 1 whose exact byte is at least i, by bisecting the bit patterns.
const std::array<float, 256>& srgbThresholds() {
  // The bisection works on bit patterns because non-negative floats order the same way as their
  // patterns. It starts with high at the pattern of 1.0, which always reaches byte 255, and low at
  // 0, which gives byte 0.
  static const std::array<float, 256> thresholds = [] {
    std::array<float, 256> t{};
    // Entry 0 is minus infinity, so every value, negatives included, clears it and the search in
    // srgbByte starts from a true lower bound.
    t[0] = -std::numeric_limits<float>::infinity();
    for (int i = 1; i < 256; ++i) {
      std::uint32_t low = 0, high = std::bit_cast<std::uint32_t>(1.0f);
      while (high - low > 1) {
        const std::uint32_t middle = low + (high - low) / 2;
        (srgbByteExact(std::bit_cast<float>(middle)) >= i ? high : low) = middle;
      }
      t[i] = srgbByteExact(std::bit_cast<float>(low)) >= i ? std::bit_cast<float>(low) : std::bit_cast<float>(high);
    }
    return t;
  }();
  return thresholds;
}

// One entry per 16-bit half pattern (65536 of them): the pattern's float, its sRGB byte as colour,
// and its byte as alpha.
struct HalfTables {
  std::vector<float> value;
  std::vector<std::uint8_t> srgb;
  std::vector<std::uint8_t> alpha;
};

const HalfTables& halfTables() {
  static const HalfTables tables = [] {
    HalfTables t;
    t.value.resize(65536);
    t.srgb.resize(65536);
    t.alpha.resize(65536);
    for (std::uint32_t h = 0; h < 65536; ++h) {
      t.value[h] = fromHalf(static_cast<std::uint16_t>(h));
      t.srgb[h] = srgbByte(t.value[h]);
      t.alpha[h] = alphaByte(t.value[h]);
    }
    return t;
  }();
  return tables;
}

// A half with every exponent bit set (0x7C00) is an infinity or a not-a-number; any such half
// among the first `values` sends the picture to resample.
bool allFinite(const DecodedImage& picture, std::size_t values) {
  return std::none_of(picture.pixels.begin(), picture.pixels.begin() + static_cast<std::ptrdiff_t>(values),
                      [](std::uint16_t h) { return (h & 0x7C00u) == 0x7C00u; });
}

// Converts pixel by pixel with no filtering. Opaque pixels take the sRGB table directly. Others
// divide colour by alpha first, e.g. 0.25 at alpha 0.5 becomes 0.5, and get black at or below
// kClearAlpha.
void copyDirect(const DecodedImage& picture, std::uint8_t* layer) {
  const HalfTables& t = halfTables();
  for (std::size_t p = 0; p < std::size_t{kMapLayerSide} * kMapLayerSide; ++p) {
    const std::uint16_t* half = &picture.pixels[4 * p];
    const float a = t.value[half[3]];
    for (int c = 0; c < 3; ++c) {
      if (a >= 1.0f) {
        layer[4 * p + c] = t.srgb[half[c]];
      } else {
        layer[4 * p + c] = a > kClearAlpha ? srgbByte(t.value[half[c]] / a) : 0;
      }
    }
    layer[4 * p + 3] = t.alpha[half[3]];
  }
}

// Source positions and weights along one side of the layer, the picture repeating across its edges.
struct Taps {
  // For output i, first and second are the two neighbouring source indices, and weight is how far
  // the sample lies toward second, 0..1.
  std::array<std::uint32_t, kMapLayerSide> first{}, second{};
  std::array<float, kMapLayerSide> weight{};
};

Taps tapsAlong(std::int32_t size) {
  Taps taps;
  // Wraps any index, negative included, into 0..size-1: -1 becomes size-1, and size becomes 0.
  const auto wrap = [size](std::int64_t i) { return static_cast<std::uint32_t>(((i % size) + size) % size); };
  for (std::uint32_t i = 0; i < kMapLayerSide; ++i) {
    // The centre of output pixel i in source coordinates. E.g. size 512 at i = 0 gives 0.25 - 0.5
    // = -0.25, so the taps are 511 and 0 with weight 0.75.
    const double x = (i + 0.5) * size / kMapLayerSide - 0.5;
    const double x0 = std::floor(x);
    taps.first[i] = wrap(static_cast<std::int64_t>(x0));
    taps.second[i] = wrap(static_cast<std::int64_t>(x0) + 1);
    taps.weight[i] = static_cast<float>(x - x0);
  }
  return taps;
}

// Colour is mixed from the four wrapped neighbours before it is divided by the mixed alpha, so
// each texel's colour counts in proportion to its alpha.
void resample(const DecodedImage& picture, std::uint8_t* layer) {
  const HalfTables& t = halfTables();
  const Taps across = tapsAlong(static_cast<std::int32_t>(picture.width));
  const Taps down = tapsAlong(static_cast<std::int32_t>(picture.height));
  const auto at = [&](std::uint32_t row, std::uint32_t column, int channel) {
    return t.value[picture.pixels[(std::size_t{row} * picture.width + column) * 4 + channel]];
  };
  for (std::uint32_t j = 0; j < kMapLayerSide; ++j) {
    const float fy = down.weight[j];
    for (std::uint32_t i = 0; i < kMapLayerSide; ++i) {
      const float fx = across.weight[i];
      const auto mixed = [&](int c) {
        const float top =
            (1 - fx) * at(down.first[j], across.first[i], c) + fx * at(down.first[j], across.second[i], c);
        const float bottom =
            (1 - fx) * at(down.second[j], across.first[i], c) + fx * at(down.second[j], across.second[i], c);
        return (1 - fy) * top + fy * bottom;
      };
      std::uint8_t* out = layer + (std::size_t{j} * kMapLayerSide + i) * 4;
      // Alpha is mixed and clamped first because every colour channel divides by it.
      const float a = std::clamp(mixed(3), 0.0f, 1.0f);
      for (int c = 0; c < 3; ++c) {
        const float v = a > kClearAlpha ? mixed(c) / a : 0.0f;
        out[c] = a > kClearAlpha && !std::isnan(v) ? srgbByte(v) : 0;
      }
      out[3] = alphaByte(a);
    }
  }
}

}  // namespace

// The sRGB curve: linear below 0.0031308, otherwise a 1/2.4 power. E.g. 0.5 encodes to about
// 0.7354, and 187.5 rounds to byte 188.
std::uint8_t srgbByteExact(float v) {
  if (std::isnan(v)) return 0;
  v = std::clamp(v, 0.0f, 1.0f);
  const float encoded = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 0.41666666f) - 0.055f;
  return static_cast<std::uint8_t>(std::lround(std::clamp(encoded * 255.0f, 0.0f, 255.0f)));
}

std::uint8_t srgbByte(float v) {
  if (std::isnan(v)) return srgbByteExact(v);
  const std::array<float, 256>& t = srgbThresholds();
  // The largest i with v at or above its threshold, in eight halvings that never branch on v.
  std::uint32_t i = 0;
  // i + step stays at most 255, inside the table. E.g. for v = 0.5 the bits add up to 188, the
  // byte srgbByteExact gives.
  for (std::uint32_t step = 128; step > 0; step /= 2) i += static_cast<std::uint32_t>(v >= t[i + step]) * step;
  return static_cast<std::uint8_t>(i);
}

void pictureToLayer(const DecodedImage& picture, std::uint8_t* layer) {
  const std::size_t values = std::size_t{picture.width} * picture.height * 4;
  // A pixel vector shorter than width × height × 4 halves is treated as empty, so neither path
  // reads past its end.
  if (picture.width == 0 || picture.height == 0 || picture.pixels.size() < values) {
    std::memset(layer, 0, kMapLayerBytes);
    return;
  }
  // Only an exact 1024-square finite picture takes the table-only copy; any other size, or a
  // picture holding an infinity or not-a-number, is resampled.
  if (picture.width == kMapLayerSide && picture.height == kMapLayerSide && allFinite(picture, values)) {
    copyDirect(picture, layer);
  } else {
    resample(picture, layer);
  }
}

}  // namespace lum
