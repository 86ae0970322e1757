// The formation's band groups and approach: which bands each jet follows, how its level, glow and height follow
// its group, and the formation's arrival on its station, its hold through short silences, its flight ahead after
// three seconds of silence and its return with the music.
#include "places/vol5/FormationBands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace lum {
namespace {

// One frame at 60 a second, the step used throughout.
constexpr double kFrame = 1.0 / 60;

TEST(FormationBands, EachJetFollowsItsEighthOfTheBands) {
  struct Case {
    const char* what;
    std::size_t count;
    int lit;  // the one band at 1, or -1 for all at 1
    std::array<double, 8> means;
  };
  // With 192 bands each group takes 24, so band 24 lands in group 1 and band 23 in group 0. With 7
  // bands, groups reuse bands: band 0 feeds both group 0 and group 1. With no bands, every mean is
  // 0.
  const Case cases[] = {
      {"192 bands: 24 a group", 192, 24, {0, 1.0 / 24, 0, 0, 0, 0, 0, 0}},
      {"192 bands: the last of group 0", 192, 23, {1.0 / 24, 0, 0, 0, 0, 0, 0, 0}},
      {"7 bands: every group has one", 7, -1, {1, 1, 1, 1, 1, 1, 1, 1}},
      {"7 bands: group 1 is band 0 again", 7, 0, {1, 1, 0, 0, 0, 0, 0, 0}},
      {"no bands", 0, -1, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> bands(c.count, c.lit < 0 ? 1.0f : 0.0f);
    if (c.lit >= 0) bands[std::size_t(c.lit)] = 1;
    for (int j = 0; j < 8; ++j) EXPECT_NEAR(FormationBands::groupMean(bands, j), c.means[j], 1e-12) << j;
  }
  std::vector<float> odd(192, 0.5f);
  odd[0] = std::numeric_limits<float>::quiet_NaN();
  odd[1] = -4;
  odd[2] = std::numeric_limits<float>::infinity();
  // Three of group 0's 24 bands are unusable, so the mean is 21 × 0.5 / 24 = 0.4375.
  EXPECT_NEAR(FormationBands::groupMean(odd, 0), 0.5 * 21 / 24, 1e-12) << "NaN, negative and infinite count 0";
}

TEST(FormationBands, TheLevelRisesFastFallsSlowlyAndLiftsTheJet) {
  FormationBands bands;
  std::vector<float> loud(192, 0.0f);
  for (int i = 0; i < 24; ++i) loud[std::size_t(i)] = 0.6f;
  bands.step(loud, kFrame);
  // One frame may raise the level by at most 20 a second: (1/60)/0.05 ≈ 0.333.
  EXPECT_NEAR(bands.level[0], 1.0 / 60 / 0.05, 1e-6) << "at most 20 a second up";
  EXPECT_EQ(bands.level[1], 0);
  for (int frame = 0; frame < 5 * 60; ++frame) bands.step(loud, kFrame);
  EXPECT_EQ(bands.level[0], 1) << "the group against its own peak";
  EXPECT_NEAR(bands.glow[0], 1, 1e-3);
  EXPECT_NEAR(bands.height[0], 30, 0.5) << "up to 30 metres over its station";
  EXPECT_TRUE(bands.music());
  const std::vector<float> silent(192, 0.0f);
  bands.step(silent, kFrame);
  // One silent frame lowers the level by 1.2/60 = 0.02, to 0.98.
  EXPECT_NEAR(bands.level[0], 1 - 1.2 / 60, 1e-6) << "at most 1.2 a second down";
  EXPECT_GT(bands.glow[0], 0.97) << "the glow falls over 0.6 seconds";
  EXPECT_NEAR(bands.peak[0], 0.6, 1e-6) << "the peak stays while the group is quiet";
  for (int frame = 0; frame < 60; ++frame) bands.step(silent, kFrame);
  EXPECT_FALSE(bands.music());
}

TEST(FormationBands, AQuietGroupAgainstALoudPeakStandsLow) {
  FormationBands bands;
  std::vector<float> levels(192, 0.8f);
  for (int frame = 0; frame < 60; ++frame) bands.step(levels, kFrame);
  std::fill(levels.begin(), levels.end(), 0.2f);
  for (int frame = 0; frame < 60; ++frame) bands.step(levels, kFrame);
  // The peak decays by e^(−1/6) over the quiet second: 0.8 × 0.846 ≈ 0.677. The level is then
  // 0.2/0.677 ≈ 0.295.
  EXPECT_NEAR(bands.level[3], 0.2 / (0.8 * std::exp(-1.0 / 6)), 0.01);
  std::fill(levels.begin(), levels.end(), 0.015f);
  for (int frame = 0; frame < 60; ++frame) bands.step(levels, kFrame);
  EXPECT_EQ(bands.level[3], 0) << "below 0.02 a group is silent";
}

TEST(FormationBands, RefusedStepsChangeNothing) {
  const std::vector<float> loud(192, 0.5f);
  // Zero, negative and NaN steps must leave both a fresh band state and a fresh approach
  // untouched.
  for (const double dt : {0.0, -0.1, std::numeric_limits<double>::quiet_NaN()}) {
    FormationBands bands;
    bands.step(loud, dt);
    EXPECT_EQ(bands.level[0], 0) << dt;
    FormationApproach approach;
    approach.step(true, dt);
    EXPECT_FALSE(approach.flying) << dt;
  }
}

// Runs the approach for `seconds` with or without music; answers the frames it took.
int fly(FormationApproach& approach, bool music, double seconds) {
  int frames = 0;
  // The 1e-9 margin keeps rounding in the summed t from adding an extra frame, so 2.9 s runs 174
  // frames.
  for (double t = 0; t < seconds - 1e-9; t += kFrame, ++frames) approach.step(music, kFrame);
  return frames;
}

TEST(FormationApproach, TheFormationHoldsThroughShortSilencesAndLeavesAfterThreeSeconds) {
  FormationApproach approach;
  approach.step(true, kFrame);
  EXPECT_TRUE(approach.flying);
  EXPECT_LT(approach.position, -400) << "it enters from 420 metres behind";
  fly(approach, true, 20);
  EXPECT_NEAR(approach.position, 0, 0.5) << "on its station";
  EXPECT_TRUE(approach.settled());

  // Quiet under three seconds keeps it on station.
  fly(approach, false, 2.9);
  EXPECT_NEAR(approach.position, 0, 0.5) << "2.9 seconds of silence leave it on its station";
  EXPECT_LT(approach.quiet, 3);
  // Crossing three seconds starts the departure. At 22 m/s² for about 0.9 s, speed nears 20 m/s.
  fly(approach, false, 1.0);
  EXPECT_GT(approach.speed, 10) << "at three seconds it flies off ahead at 22 m/s²";
  EXPECT_FALSE(approach.settled());
  // Thirty more seconds carry it off. It is left at kGone with speed and presence 0.
  fly(approach, false, 30);
  EXPECT_FALSE(approach.flying);
  EXPECT_EQ(approach.position, FormationApproach::kGone);
  EXPECT_EQ(approach.speed, 0);
  EXPECT_EQ(approach.presence, 0);

  // Music on a gone formation starts a new approach from behind.
  approach.step(true, kFrame);
  EXPECT_TRUE(approach.flying) << "the music brings it back";
  EXPECT_LT(approach.position, -400);
}

}  // namespace
}  // namespace lum
