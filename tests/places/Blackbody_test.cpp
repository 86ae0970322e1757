// The black-body colours the Spark's points cool through.
#include "places/vol2/Blackbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lum {
namespace {

TEST(Blackbody, TheTableMatchesPlancksLawSeenByTheEye) {
  struct Case {
    float kelvin;
    float r, g, b;
  };
  // A candle's glow is red with no blue; daylight is nearly white; hot stars are blue.
  const Case cases[] = {
      {1000, 1.0f, 0.029f, 0.0f},
      {6500, 1.0f, 0.944f, 0.992f},
      {12000, 0.529f, 0.635f, 1.0f},
      {20000, 0.407f, 0.536f, 1.0f},
  };
  for (const Case& c : cases) {
    const BlackbodyRgb colour = blackbodyColour(c.kelvin);
    EXPECT_NEAR(colour.r, c.r, 0.0015f) << c.kelvin;
    EXPECT_NEAR(colour.g, c.g, 0.0015f) << c.kelvin;
    EXPECT_NEAR(colour.b, c.b, 0.0015f) << c.kelvin;
  }
}

TEST(Blackbody, TemperaturesOutsideTheTableAreHeldToItsEnds) {
  struct Case {
    float kelvin;
    float heldTo;
  };
  const Case cases[] = {
      {25000, 20000},
      {1e30f, 20000},
      {500, 1000},
      {-4, 1000},
      {std::numeric_limits<float>::quiet_NaN(), 1000},
      {std::numeric_limits<float>::infinity(), 1000},
  };
  for (const Case& c : cases) {
    const BlackbodyRgb colour = blackbodyColour(c.kelvin);
    const BlackbodyRgb end = blackbodyColour(c.heldTo);
    EXPECT_EQ(colour.r, end.r) << c.kelvin;
    EXPECT_EQ(colour.g, end.g) << c.kelvin;
    EXPECT_EQ(colour.b, end.b) << c.kelvin;
  }
  const BlackbodyRgb last = blackbodyTable().back();
  EXPECT_EQ(blackbodyColour(20000).b, last.b);
  EXPECT_EQ(blackbodyColour(20000).g, last.g);
}

TEST(Blackbody, BetweenEntriesTheColourIsInterpolatedAndEveryEntryPeaksAtOne) {
  const auto& table = blackbodyTable();
  const BlackbodyRgb between = blackbodyColour(3050);
  EXPECT_NEAR(between.g, 0.5f * (table[20].g + table[21].g), 1e-6f);
  for (const BlackbodyRgb& entry : table) {
    EXPECT_FLOAT_EQ(std::max({entry.r, entry.g, entry.b}), 1.0f);
    EXPECT_GE(std::min({entry.r, entry.g, entry.b}), 0.0f);
  }
  // Cooling runs from blue-white to red: blue falls and red rises as the temperature drops.
  for (std::size_t i = 1; i < table.size(); ++i) {
    EXPECT_GE(table[i].b + 1e-6f, table[i - 1].b) << i;
    EXPECT_LE(table[i].r, table[i - 1].r + 1e-6f) << i;
  }
}

}  // namespace
}  // namespace lum
