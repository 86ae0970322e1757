// The meadow's shared world on the processor: the chart and its conversion to linear light, the hashes and
// noise the kernels copy, and where flowers stand and sway.
#include "places/vol2/CheckmeadMeadow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "places/vol2/CheckmeadWalk.h"

namespace lum {
namespace {

// Walk seed 7 at 640×360 fills the chart and viewer; the gust is set after filling so each test
// picks its own.
CheckmeadUniforms filledBlock(float gust = 0.3f) {
  CheckmeadWalk walk(7);
  CheckmeadUniforms block{};
  walk.fillUniforms(block, 16.0f / 9.0f, 640, 360, 0, 0);
  block.gust = gust;
  return block;
}

// 0.04045 lies on the straight segment, 0.5 on the power curve, values above 1 end at 1, and
// negative, infinite and NaN input give 0.
TEST(CheckmeadMeadow, SrgbToLinearFollowsTheCurveAndRefusesWhatIsNoColour) {
  const struct {
    float in;
    float out;
  } cases[] = {
      {0.04045f, 0.04045f / 12.92f},
      {0.5f, 0.21404114f},
      {1.5f, 1.0f},
      {1.0f, 1.0f},
      {0.0f, 0.0f},
      {-0.2f, 0.0f},
      {std::numeric_limits<float>::infinity(), 0.0f},
      {std::numeric_limits<float>::quiet_NaN(), 0.0f},
  };
  for (const auto& c : cases) EXPECT_NEAR(srgbToLinear(c.in), c.out, 1e-6f) << c.in;
}

TEST(CheckmeadMeadow, TheBlockCarriesTheChartAndItsMeanInLinearLight) {
  const CheckmeadUniforms block = filledBlock();
  const auto& chart = checkmeadColourChart();
  EXPECT_STREQ(chart[14].name, "Red");
  EXPECT_STREQ(chart[23].name, "Black");
  float mean[3] = {0, 0, 0};
  for (std::size_t i = 0; i < chart.size(); ++i) {
    // Each entry's green is its 0 to 255 value converted to linear light; the fourth channel is
    // zero.
    EXPECT_FLOAT_EQ(block.chart[i][1], srgbToLinear(chart[i].g / 255.0f)) << chart[i].name;
    EXPECT_EQ(block.chart[i][3], 0.0f);
    // The division by 24 matches the chart's entries 0 to 23.
    for (int c = 0; c < 3; ++c) mean[c] += block.chart[i][c] / 24.0f;
  }
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(block.chartMean[c], mean[c], 1e-6f);
}

TEST(CheckmeadMeadow, HashesAndNoiseStayInTheirRanges) {
  EXPECT_EQ(checkmeadLowbias(0), 0u) << "the published hash keeps zero";
  EXPECT_NE(checkmeadKey(1, 2, 3, kCheckmeadFlowerTag), checkmeadKey(1, 2, 3, kCheckmeadClumpTag));
  for (std::uint32_t k = 0; k < 2000; ++k) {
    // Multiplying by 2654435761 wraps around in 32 bits and spreads the keys; the second argument
    // picks which value of the key is drawn.
    const float u = checkmeadUnit(k * 2654435761u, k % 20);
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    const float n = checkmeadValueNoise(0.37f * float(k), -1.3f * float(k), 0.011f * float(k));
    ASSERT_GE(n, 0.0f);
    ASSERT_LT(n, 1.0f);
  }
  // The same point always gives the same noise.
  EXPECT_FLOAT_EQ(checkmeadValueNoise(2, 3, 4), checkmeadValueNoise(2, 3, 4));
}

TEST(CheckmeadMeadow, AFlowerHeadNeverDropsBelowFiftyFiveHundredthsOfItsStem) {
  // Strong gusts bend the stems hardest; the head still stands at least 0.55 of its stem high.
  for (const float gust : {0.3f, 3.0f, 30.0f}) {
    const CheckmeadUniforms block = filledBlock(gust);
    for (std::int32_t cell = -3; cell <= 3; ++cell) {
      for (std::uint32_t slot = 0; slot < 64; slot += 5) {
        const std::uint32_t key = checkmeadKey(std::uint32_t(cell), std::uint32_t(2 * cell), slot, kCheckmeadFlowerTag);
        // The stem height is drawn from the same key as the flower uses, between 0.22 and 0.62.
        const float stem = 0.22f + 0.4f * checkmeadUnit(key, 3);
        for (const float t : {0.0f, 3.7f, 41.0f}) {
          const CheckmeadFlowerHead head = checkmeadFlowerHead(cell, 2 * cell, slot, block, t);
          ASSERT_GE(head.position[1], 0.55f * stem - 1e-5f) << gust << " " << cell << " " << slot << " " << t;
          const float facing = std::hypot(head.facing[0], head.facing[1], head.facing[2]);
          // The head's facing is a unit vector whatever the gust and time.
          ASSERT_NEAR(facing, 1.0f, 1e-4f);
        }
      }
    }
  }
}

TEST(CheckmeadMeadow, FlowersThinOutWithDistanceAndAreGoneFromTenAndAHalfMetres) {
  CheckmeadUniforms block{};
  // The eye stands half a metre up over the origin; only the cell column changes the distance.
  block.eye[1] = 0.5f;
  const struct {
    float falloff;
    std::int32_t cellX;
    double leastShare;
    double mostShare;
  } cases[] = {
      {8, 0, 0.99, 1.0},    // every slot nearer than 3 m
      {8, 6, 0.25, 0.75},   // thinned about halfway
      {8, 11, 0.0, 0.0},    // none beyond 10.5 m
      {8, -30, 0.0, 0.0},
      // The processor's falloff: whole flowers end at 5.25 m.
      {4, 0, 0.99, 1.0},
      {4, 3, 0.25, 0.75},
      {4, 6, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    block.detailFalloff = c.falloff;
    int found = 0;
    // The share of a cell's 64 slots that hold a flower.
    for (std::uint32_t slot = 0; slot < 64; ++slot) found += checkmeadFlowerExists(c.cellX, 0, slot, block) ? 1 : 0;
    EXPECT_GE(found / 64.0, c.leastShare) << c.cellX << " over " << c.falloff << " m";
    EXPECT_LE(found / 64.0, c.mostShare) << c.cellX << " over " << c.falloff << " m";
  }
  const struct {
    float distance, falloff, level;
  } levels[] = {{2.9f, 8, 0}, {10.5f, 8, 1}, {14.0f, 8, 1.5f}, {30.0f, 8, 2},
                {1.4f, 4, 0}, {5.25f, 4, 1}, {7.0f, 4, 1.5f},  {9.0f, 4, 2}};
  for (const auto& c : levels) {
    EXPECT_NEAR(checkmeadLevel(c.distance, c.falloff), c.level, 1e-6f) << c.distance << " over " << c.falloff << " m";
  }
  // The usual falloff gives the levels of the distances counted from 3 m and 10 m, to the last bit.
  for (const float d : {0.3f, 3.7f, 9.99f, 10.01f, 12.345f, 17.9f}) {
    // Compared exactly, since the default falloff is expected to reproduce this formula bit for
    // bit.
    EXPECT_EQ(checkmeadLevel(d), std::clamp((d - 3.0f) / 8.0f, 0.0f, 1.0f) + std::clamp((d - 10.0f) / 8.0f, 0.0f, 1.0f))
        << d;
  }
}

}  // namespace
}  // namespace lum
