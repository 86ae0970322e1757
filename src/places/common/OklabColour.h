#pragma once
// Colours chosen in OKLab and converted with the published OKLab matrices to linear sRGB, and the most
// chromatic colours that linear sRGB can show, of a lightness and hue or of a hue at any lightness. Single
// precision, as the places' shaders receive them; any thread.
#include <array>
#include <cstddef>

namespace lum {

struct LinearRgb {
  float red = 0;
  float green = 0;
  float blue = 0;
};

// The linear sRGB of OKLab (L, a, b).
LinearRgb oklabToLinearSrgb(float lightness, float a, float b);

// OKLab (L, a, b) of a linear sRGB colour.
std::array<float, 3> linearSrgbToOklab(const LinearRgb& colour);

// Each channel between −0.0001 and 1.0001.
bool inGamut(const LinearRgb& colour);

// The colour of lightness `lightness` at hue angle `hue` (radians) whose chroma is the largest in gamut, found by
// twenty halvings of the chroma between 0 and 0.5: an in-gamut middle becomes the lower bound, any other the
// upper; the colour of the final lower bound.
LinearRgb mostChromatic(float lightness, float hue);

// The most chromatic in-gamut colour of hue angle `hue` (radians): at each lightness k / 40 (k = 1 to 39) the
// chroma is halved sixteen times between 0 and 0.5, and the lightness of the largest chroma wins (the first of
// equals).
LinearRgb hueCusp(float hue);

// `hueCusp` of the hue angles i / 1024 × 2π, made once on first use.
inline constexpr std::size_t kHueCircleSize = 1024;
const std::array<LinearRgb, kHueCircleSize>& hueCircle();

}  // namespace lum
