// The meadow's butterflies: which bands each hears, where they start, how they flap, perch and dance.
#include "places/vol2/CheckmeadButterflies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "places/vol2/CheckmeadWalk.h"

namespace lum {
namespace {

// One frame of a sixtieth of a second, the same step for the walk and the flock.
constexpr float kStep = 1.0f / 60.0f;

// With 192 bands over 16 butterflies each gets twelve, so butterfly 7 hears 84 to 96. With 20
// bands each gets one and the last takes 15 to 20. With 8 bands butterflies 8 to 15 get the empty
// slice at 8, and with no bands every slice is empty.
TEST(CheckmeadButterflies, EachHearsItsOwnSliceOfTheBands) {
  const struct {
    std::size_t bands;
    std::size_t butterfly;
    std::size_t first;
    std::size_t end;
  } cases[] = {
      {192, 0, 0, 12},  {192, 7, 84, 96}, {192, 15, 180, 192},  // twelve bands each
      {20, 0, 0, 1},    {20, 14, 14, 15}, {20, 15, 15, 20},     // the last takes what is left
      {8, 7, 7, 8},     {8, 8, 8, 8},     {8, 15, 8, 8},        // more butterflies than bands: the rest hear none
      {0, 3, 0, 0},
  };
  for (const auto& c : cases) {
    // Both start at 99, so a call that leaves either output unset fails the check.
    std::size_t first = 99, end = 99;
    CheckmeadButterflies::bandSlice(c.butterfly, c.bands, first, end);
    EXPECT_EQ(first, c.first) << c.bands << " bands, butterfly " << c.butterfly;
    EXPECT_EQ(end, c.end) << c.bands << " bands, butterfly " << c.butterfly;
  }
}

class CheckmeadFlockTest : public testing::Test {
 protected:
  void SetUp() override {
    // Advancing the walk once and filling the block gives the flock a viewer position and
    // direction before its first advance reads them.
    walk_.advance(kStep);
    walk_.fillUniforms(block_, 16.0f / 9.0f, 640, 360, 0, 0);
  }

  // Frames of a sixtieth of a second, the beat clock running at two beats a second from `beats_`.
  void run(int frames, bool quiet, float bandLevel, bool onsets) {
    bands_.assign(192, bandLevel);
    // Each frame moves the walk, refills the block from it, moves the beat clock by 2/60 and then
    // advances the flock against that block.
    for (int n = 0; n < frames; ++n) {
      walk_.advance(kStep);
      walk_.fillUniforms(block_, 16.0f / 9.0f, 640, 360, 0, 0);
      beats_ += 2.0 * kStep;
      flock_.advance(kStep, block_, {bands_.data(), bands_.size(), beats_, onsets, quiet});
    }
  }

  // Walk and flock share the seed 21, so every run sees the same meadow and flock.
  CheckmeadWalk walk_{21};
  CheckmeadButterflies flock_{21};
  CheckmeadUniforms block_{};
  std::vector<float> bands_;
  double beats_ = 0;
};

TEST_F(CheckmeadFlockTest, TheFirstAdvancePutsEachOnItsWanderTargetAtRest) {
  std::vector<CheckmeadButterflyRecord> records(16);
  // Before any advance there is nothing to copy.
  EXPECT_EQ(flock_.copyForKernel(records.data(), 16), 0u) << "nothing before the first advance";
  run(1, false, 0.0f, false);
  // A request for 20 is capped at the flock's 16, a request for 3 gives 3, and a null destination
  // gives 0.
  ASSERT_EQ(flock_.copyForKernel(records.data(), 20), 16u);
  EXPECT_EQ(flock_.copyForKernel(records.data(), 3), 3u);
  EXPECT_EQ(flock_.copyForKernel(nullptr, 16), 0u);
  for (std::size_t i = 0; i < 16; ++i) {
    const CheckmeadButterfly& b = flock_.butterfly(i);
    EXPECT_EQ(records[i].pose, records[i].previousPose) << i;
    EXPECT_LT(std::hypot(b.velocity[0], b.velocity[1], b.velocity[2]), 0.05f) << i;
    // The distance ahead along the viewer's forward direction on the ground plane, with height
    // left out; every butterfly starts between 0.7 and 2.6 ahead.
    const float ahead = (b.position[0] - block_.eye[0]) * block_.forward[0] +
                        (b.position[2] - block_.eye[2]) * block_.forward[2];
    EXPECT_GT(ahead, 0.7f) << i;
    EXPECT_LT(ahead, 2.6f) << i;
    EXPECT_GT(records[i].size, 0.089f);
    EXPECT_LT(records[i].size, 0.111f);
  }
  // Pairs share their colour: Red first.
  EXPECT_EQ(records[0].colour[0], records[1].colour[0]);
  // Red is more than three times green, and the next pair has another colour.
  EXPECT_GT(records[0].colour[0], 3 * records[0].colour[1]);
  EXPECT_NE(records[2].colour[1], records[0].colour[1]);
}

TEST_F(CheckmeadFlockTest, OnEveryBeatAtLeastFourThatAreNotDancingRest) {
  run(1, false, 1.0f, false);
  // Beats from −5 cover negative beat numbers too; a zero byte in the mask is a resting butterfly.
  for (std::int64_t beat = -5; beat < 300; ++beat) {
    const auto mask = flock_.flapMask(beat);
    int resting = 0;
    for (const std::uint8_t byte : mask) resting += byte == 0 ? 1 : 0;
    ASSERT_GE(resting, 4) << beat;
  }
}

TEST_F(CheckmeadFlockTest, InSilenceTheyLandEachOnAFlowerOfItsOwnAndOnsetsLiftThem) {
  // Eight seconds of silence with no onsets.
  run(8 * 60, true, 0.0f, false);
  // Keys are flower cell and slot; a failed insert means two butterflies hold the same flower.
  std::set<std::tuple<std::int32_t, std::int32_t, std::uint32_t>> taken;
  int perched = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    const CheckmeadButterfly& b = flock_.butterfly(i);
    EXPECT_GT(b.quietTime, 7.0) << i;
    // Only butterflies approaching or perched hold a flower, so the others are skipped.
    if (b.state != CheckmeadButterfly::Approach && b.state != CheckmeadButterfly::Perched) continue;
    perched += b.state == CheckmeadButterfly::Perched ? 1 : 0;
    EXPECT_TRUE(taken.insert({b.flowerX, b.flowerZ, b.flowerSlot}).second) << "two on one flower: " << i;
    EXPECT_TRUE(checkmeadFlowerExists(b.flowerX, b.flowerZ, b.flowerSlot, block_)) << i;
  }
  ASSERT_GT(perched, 4) << "most find a flower in front of the viewer";

  std::vector<std::size_t> sitting;
  for (std::size_t i = 0; i < 16; ++i) {
    if (flock_.butterfly(i).state == CheckmeadButterfly::Perched) sitting.push_back(i);
  }
  bool anyLifted = false;
  // A second and a half of loud bands with onsets.
  run(90, false, 1.0f, true);
  for (const std::size_t i : sitting) anyLifted = anyLifted || flock_.butterfly(i).state != CheckmeadButterfly::Perched;
  EXPECT_TRUE(anyLifted) << "onsets and loud bands lift perched butterflies";
}

TEST_F(CheckmeadFlockTest, AFreshPerchHoldsThroughLoudOnsetsForItsFirstSecond) {
  run(8 * 60, true, 0.0f, false);
  // Keep the silence until some butterfly has just landed, then drown it in onsets.
  std::size_t fresh = 16;
  // Up to ten more seconds of silence, watching for a butterfly whose time in the perched state is
  // under a millisecond, meaning it landed on this frame.
  for (int n = 0; n < 600 && fresh == 16; ++n) {
    run(1, true, 0.0f, false);
    for (std::size_t i = 0; i < 16; ++i) {
      const CheckmeadButterfly& b = flock_.butterfly(i);
      if (b.state == CheckmeadButterfly::Perched && b.timeInState < 0.001) fresh = i;
    }
  }
  ASSERT_LT(fresh, 16u) << "no landing seen";
  // Fifty frames is about 0.83 s, inside the first second of the perch.
  for (int n = 0; n < 50; ++n) {
    run(1, false, 1.0f, true);
    ASSERT_EQ(flock_.butterfly(fresh).state, CheckmeadButterfly::Perched) << "lifted after " << n + 1 << " frames";
  }
}

TEST_F(CheckmeadFlockTest, APairWhoseBandsSwellDancesFourBeatsThenWaitsEight) {
  // A second of near-silent bands at 0.001 sets the quiet level the swell is measured against.
  run(60, false, 0.001f, false);
  // Beat 10 starts with every band suddenly loud: both butterflies of each pair swell together.
  beats_ = 9.99;
  run(1, false, 0.8f, false);
  const CheckmeadButterfly& first = flock_.butterfly(0);
  ASSERT_EQ(first.state, CheckmeadButterfly::Dance);
  EXPECT_EQ(flock_.butterfly(1).state, CheckmeadButterfly::Dance);
  // The dance start is the whole beat crossed, not the clock on the frame.
  EXPECT_EQ(first.danceStart, 10.0);
  // 13.95 plus 0.033 is about 13.98, still short of 14; two more frames reach about 14.05.
  beats_ = 13.95;
  run(1, false, 0.8f, false);
  EXPECT_EQ(first.state, CheckmeadButterfly::Dance) << "still dancing just before beat 14";
  run(2, false, 0.8f, false);
  EXPECT_EQ(first.state, CheckmeadButterfly::Wander) << "the dance ends at beat 14";
  // Eight beats after the dance ends at 14.
  EXPECT_NEAR(first.nextDance, 22.0, 0.1);
}

}  // namespace
}  // namespace lum
