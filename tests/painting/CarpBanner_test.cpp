// The small banners: how finely a frame is stepped, that the pole and rod edges hold while the cloth blows away
// from the wind, and the record the shader reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "painting/CarpBanner.h"

namespace lum::testing {
namespace {

// Four value-initialized gusts passed to every step below.
constexpr std::array<CarpGust, 4> kNoGusts{};

// Steps a resting banner on pole 1 at 1/60 s per frame.
CarpBanner blown(float wind, int frames) {
  CarpBanner b = restingBanner();
  for (int i = 0; i < frames; ++i) stepCarpBanner(b, kCarpBannerPoles[1], wind, kNoGusts, 1.0 / 60);
  return b;
}

// The furthest the cloth has billowed out of its plane over a run of frames.
float billow(float wind, int frames) {
  // Takes the largest third coordinate over every point and every frame, not just the last one.
  CarpBanner b = restingBanner();
  float most = 0;
  for (int i = 0; i < frames; ++i) {
    stepCarpBanner(b, kCarpBannerPoles[1], wind, kNoGusts, 1.0 / 60);
    for (const BannerPoint& p : b.points) most = std::max(most, std::fabs(p[2]));
  }
  return most;
}

TEST(CarpBanner, AFrameIsSteppedInSubstepsOfAtMostA240th) {
  struct Case {
    double dt;
    int substeps;
  };
  // The cases fit rounding dt × 240 up, with 12 as the most: 0.02 s gives 4.8, so 5; 0.001 s gives
  // 1; 0.2 s would need 48 but gets 12, as 0.05 s does exactly.
  const Case cases[] = {{0.02, 5}, {1.0 / 60, 4}, {0.2, 12}, {0.05, 12}, {0.001, 1}};
  for (const Case& c : cases) EXPECT_EQ(bannerSubsteps(c.dt), c.substeps) << c.dt;
}

TEST(CarpBanner, HoldsItsEdgesAndBlowsFurtherFromThePoleInStrongerWind) {
  const CarpBanner calm = blown(0.22f, 600);
  const CarpBanner strong = blown(1.0f, 600);
  for (const CarpBanner* b : {&calm, &strong}) {
    for (int row = 0; row < kBannerRows; ++row) {
      for (int column = 0; column < kBannerColumns; ++column) {
        const BannerPoint& p = b->points[row * kBannerColumns + column];
        for (float v : p) ASSERT_TRUE(std::isfinite(v));
        // The top row and first column must stay exactly at rest, compared with EXPECT_EQ rather
        // than a tolerance.
        if (row == 0 || column == 0) {
          EXPECT_EQ(p, bannerRestPoint(row, column)) << row << "," << column;
        }
      }
    }
  }
  const float calmBillow = billow(0.22f, 300), strongBillow = billow(1.0f, 300);
  EXPECT_GT(calmBillow, 0.0f);
  // Stronger wind must more than double the billow, not just add to it.
  EXPECT_GT(strongBillow, 2.0f * calmBillow) << calmBillow;
}

TEST(CarpBanner, IgnoresAStillFrameAndAWindNotFinite) {
  const CarpBanner rest = restingBanner();
  // Zero and negative time steps leave the points untouched; a NaN wind does too and leaves phase1
  // at 0.
  for (double dt : {0.0, -0.1}) {
    CarpBanner b = rest;
    stepCarpBanner(b, kCarpBannerPoles[0], 1.0f, kNoGusts, dt);
    EXPECT_EQ(b.points, rest.points);
  }
  CarpBanner b = rest;
  stepCarpBanner(b, kCarpBannerPoles[0], std::numeric_limits<float>::quiet_NaN(), kNoGusts, 1.0 / 60);
  EXPECT_EQ(b.points, rest.points);
  EXPECT_EQ(b.phase1, 0.0f);
}

TEST(CarpBanner, ItsRecordHoldsThePoleThenPicturePlacesAndFacings) {
  const CarpBanner b = blown(0.8f, 120);
  const CarpBannerPole& pole = kCarpBannerPoles[3];
  // Filled with -9 so any slot packCarpBanner skips is seen; pole fields come first, then blocks
  // of x, y and facing starting 40 floats apart at 4, 44 and 84.
  std::vector<float> record(kBannerRecordBytes / 4, -9.0f);
  packCarpBanner(std::span<float, kBannerRecordBytes / 4>(record.data(), record.size()), pole, b);
  EXPECT_EQ(record[0], pole.x);
  EXPECT_EQ(record[1], pole.y);
  EXPECT_EQ(record[2], pole.scale);
  EXPECT_EQ(record[3], pole.fourth);
  for (int i = 0; i < kBannerPoints; ++i) {
    EXPECT_FLOAT_EQ(record[4 + i], pole.x + pole.scale * b.points[i][0]);
    EXPECT_FLOAT_EQ(record[44 + i], pole.y + pole.scale * b.points[i][1]);
    EXPECT_GE(record[84 + i], 0.0f);
    EXPECT_LE(record[84 + i], 1.0f);
  }
  const CarpBanner flat = restingBanner();
  for (int row : {0, 3, 7}) {
    // A resting banner faces fully forward wherever it is sampled.
    for (int column : {0, 2, 4}) EXPECT_FLOAT_EQ(bannerFacing(flat, row, column), 1.0f);
  }
}

}  // namespace
}  // namespace lum::testing
