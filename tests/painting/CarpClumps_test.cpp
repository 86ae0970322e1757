// The near bank's clumps: how far they lean in calm and full wind, that they settle there, and that they recover
// from numbers that are not finite.
#include <gtest/gtest.h>

#include <limits>

#include "painting/CarpClumps.h"

namespace lum::testing {
namespace {

constexpr std::array<CarpGust, 4> kNoGusts{};

// carpClumpTarget gives the lean each clump settles to; 1800 frames, 30 s, must bring every clump
// there with its lean speed near zero.
TEST(CarpClumps, SettleLeaningAwayFromTheWindAsFarAsItIsStrong) {
  struct Case {
    float wind;
    float lean;
  };
  // A negative wind leans as far as calm 0 does and wind 2 as far as full 1, so each pair shares
  // one target; a stronger wind gives a more negative lean.
  const Case cases[] = {{0.0f, -0.01f}, {-0.5f, -0.01f}, {1.0f, -0.0651724f}, {2.0f, -0.0651724f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(carpClumpTarget(c.wind), c.lean, 1e-6f) << c.wind;
    std::array<CarpClump, kCarpClumps> clumps{};
    for (int i = 0; i < 1800; ++i) stepCarpClumps(clumps, c.wind, kNoGusts, 1.0 / 60);
    for (const CarpClump& clump : clumps) {
      EXPECT_NEAR(clump.lean, c.lean, 1e-5f) << c.wind;
      EXPECT_NEAR(clump.leanSpeed, 0.0f, 1e-4f) << c.wind;
    }
  }
}

TEST(CarpClumps, AGustBendsOnlyTheClumpsItPasses) {
  // The gust sits at x = -1.52, by clump 0; clump 8 is far enough away that its lean must match
  // the calm run within 1e-6.
  const std::array<CarpGust, 4> gust{CarpGust{-1.52f, 0.8f, 1}, {}, {}, {}};
  std::array<CarpClump, kCarpClumps> clumps{};
  for (int i = 0; i < 30; ++i) stepCarpClumps(clumps, 0.22f, gust, 1.0 / 60);
  std::array<CarpClump, kCarpClumps> calm{};
  for (int i = 0; i < 30; ++i) stepCarpClumps(calm, 0.22f, kNoGusts, 1.0 / 60);
  EXPECT_LT(clumps[0].lean, calm[0].lean - 0.005f);
  EXPECT_NEAR(clumps[8].lean, calm[8].lean, 1e-6f);
}

TEST(CarpClumps, IgnoreAStillFrameAndRecoverFromNumbersNotFinite) {
  std::array<CarpClump, kCarpClumps> clumps{};
  // Clump 2 is given lean 0.03 and lean speed 0.1, so any frame that advanced would move it; clump
  // 4 starts with a NaN lean.
  clumps[2] = {0.03f, 0.1f};
  clumps[4] = {std::numeric_limits<float>::quiet_NaN(), 0.0f};
  const auto before = clumps;
  // A step with dt 0 must leave clump 2's lean untouched even though it is moving.
  stepCarpClumps(clumps, 0.5f, kNoGusts, 0.0);
  EXPECT_EQ(clumps[2].lean, before[2].lean);
  stepCarpClumps(clumps, 0.5f, kNoGusts, 1.0 / 60);
  EXPECT_EQ(clumps[4].lean, 0.0f);
  EXPECT_EQ(clumps[4].leanSpeed, 0.0f);
  EXPECT_NE(clumps[2].lean, before[2].lean);
}

}  // namespace
}  // namespace lum::testing
