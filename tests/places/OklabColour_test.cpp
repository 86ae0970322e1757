// Colours chosen in OKLab: the most chromatic colour of a lightness and hue (BatCat's lead and palette) and of a
// hue at any lightness (the hue circle), inside what the screen shows and at the gamut's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "places/common/OklabColour.h"

namespace lum {
namespace {

float chromaOf(const LinearRgb& colour) {
  return std::max({colour.red, colour.green, colour.blue}) - std::min({colour.red, colour.green, colour.blue});
}

TEST(OklabColour, TheMostChromaticColourIsInGamutAndNotGrey) {
  for (int step = 0; step < 64; ++step) {
    const float hue = 6.2831853f * static_cast<float>(step) / 64;
    const LinearRgb colour = mostChromatic(0.72f, hue);
    EXPECT_TRUE(inGamut(colour)) << hue;
    EXPECT_GT(chromaOf(colour), 0.2f) << "the bisection finds the gamut's edge rather than sinking to grey, at "
                                      << hue;
    const float c = 0.4f;  // a chroma outside at this lightness whatever the hue
    EXPECT_FALSE(inGamut(oklabToLinearSrgb(0.72f, c * std::cos(hue), c * std::sin(hue)))) << hue;
  }
  const LinearRgb grey = oklabToLinearSrgb(0.72f, 0, 0);
  EXPECT_NEAR(grey.red, 0.72f * 0.72f * 0.72f, 1e-4);
  EXPECT_NEAR(grey.green, grey.blue, 1e-4);
}

TEST(OklabColour, TheHueCircleHoldsEachHuesCuspInGamut) {
  const auto& circle = hueCircle();
  for (std::size_t i = 0; i < kHueCircleSize; i += 7) {
    EXPECT_TRUE(inGamut(circle[i])) << i;
    EXPECT_LT(std::min({circle[i].red, circle[i].green, circle[i].blue}), 0.02f) << "the cusp is at an edge";
    EXPECT_GT(std::max({circle[i].red, circle[i].green, circle[i].blue}), 0.6f) << i;
  }
  EXPECT_EQ(&hueCircle(), &circle) << "made once";
  // Pure red's hue in OKLab: its cusp is the screen's red.
  const LinearRgb red = hueCusp(std::atan2(0.1258463f, 0.22486307f));
  EXPECT_NEAR(red.red, 1.0f, 0.03f);
  EXPECT_NEAR(red.green, 0.0f, 0.03f);
  EXPECT_NEAR(red.blue, 0.0f, 0.03f);
}

}  // namespace
}  // namespace lum
