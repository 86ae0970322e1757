/*
 * Converts between OKLab and linear sRGB, and finds the most chromatic in-gamut colours by halving
 * chroma with the gamut test. hueCusp repeats that search over 39 lightnesses, and hueCircle
 * caches hueCusp for 1024 hues.
 */
#include "places/common/OklabColour.h"

#include <cmath>
#include <numbers>

namespace lum {
namespace {

// The largest chroma of (lightness, hue) in gamut after `halvings` halvings between 0 and 0.5: an in-gamut
// middle becomes the lower bound, any other the upper; the final lower bound.
float largestChroma(float lightness, float cosine, float sine, int halvings) {
  float low = 0;
  float high = 0.5f;
  // Each halving cuts the interval in two. Twenty halvings leave an interval of 0.5 / 2^20, and
  // sixteen leave 0.5 / 2^16.
  for (int i = 0; i < halvings; ++i) {
    const float middle = 0.5f * (low + high);
    if (inGamut(oklabToLinearSrgb(lightness, middle * cosine, middle * sine))) {
      low = middle;
    } else {
      high = middle;
    }
  }
  // Returning the lower bound rather than the middle keeps the answer at a chroma that tested in
  // gamut, or 0 when none did.
  return low;
}

}  // namespace

LinearRgb oklabToLinearSrgb(float lightness, float a, float b) {
  const float lPrime = lightness + 0.3963377774f * a + 0.2158037573f * b;
  const float mPrime = lightness - 0.1055613458f * a - 0.0638541728f * b;
  const float sPrime = lightness - 0.0894841775f * a - 1.2914855480f * b;
  const float l = lPrime * lPrime * lPrime;
  const float m = mPrime * mPrime * mPrime;
  const float s = sPrime * sPrime * sPrime;
  return {4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
          -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
          -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s};
}

std::array<float, 3> linearSrgbToOklab(const LinearRgb& colour) {
  const float l = std::cbrt(0.4122214708f * colour.red + 0.5363325363f * colour.green + 0.0514459929f * colour.blue);
  const float m = std::cbrt(0.2119034982f * colour.red + 0.6806995451f * colour.green + 0.1073969566f * colour.blue);
  const float s = std::cbrt(0.0883024619f * colour.red + 0.2817188376f * colour.green + 0.6299787005f * colour.blue);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

bool inGamut(const LinearRgb& colour) {
  // The small margin lets float rounding at the gamut's edge still count as inside.
  const auto inside = [](float channel) { return channel >= -0.0001f && channel <= 1.0001f; };
  return inside(colour.red) && inside(colour.green) && inside(colour.blue);
}

LinearRgb mostChromatic(float lightness, float hue) {
  const float cosine = std::cos(hue);
  const float sine = std::sin(hue);
  const float chroma = largestChroma(lightness, cosine, sine, 20);
  return oklabToLinearSrgb(lightness, chroma * cosine, chroma * sine);
}

LinearRgb hueCusp(float hue) {
  const float cosine = std::cos(hue);
  const float sine = std::sin(hue);
  float bestLightness = 0;
  float bestChroma = -1;
  // Lightness 0 and 1 are skipped. Each hue costs 39 × 16 conversions.
  for (int k = 1; k <= 39; ++k) {
    const float lightness = static_cast<float>(k) / 40;
    const float chroma = largestChroma(lightness, cosine, sine, 16);
    // The strict comparison keeps the first, darker lightness among equal chromas.
    if (chroma > bestChroma) {
      bestChroma = chroma;
      bestLightness = lightness;
    }
  }
  return oklabToLinearSrgb(bestLightness, bestChroma * cosine, bestChroma * sine);
}

const std::array<LinearRgb, kHueCircleSize>& hueCircle() {
  // A function-local static is built once, and concurrent first callers wait for it. The first
  // call costs 1024 hueCusp searches.
  static const std::array<LinearRgb, kHueCircleSize> circle = [] {
    std::array<LinearRgb, kHueCircleSize> colours{};
    for (std::size_t i = 0; i < kHueCircleSize; ++i) {
      colours[i] = hueCusp(static_cast<float>(static_cast<double>(i) / kHueCircleSize * 2 * std::numbers::pi));
    }
    return colours;
  }();
  return circle;
}

}  // namespace lum
