// Razoz's warp points on the processor: the field's size, the kicks a rise of the spectrum gives, the spring
// that brings the points back, the reach they are held within, and what stopped time does.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol1/MorphWarp.h"

namespace lum {
namespace {

// Each side is divided by sixteen, truncated, with a floor of eight. 1920x1080 gives 120x67, since
// 1080/16 = 67.5 is truncated to 67. 100x50 would give 6x3 and is raised to 8x8, and 0x0 also
// gives 8x8.
TEST(MorphField, ASixteenthOfEachSideButAtLeastEight) {
  struct Case {
    std::uint32_t width, height, fieldWidth, fieldHeight;
  };
  for (const Case& c : {Case{1920, 1080, 120, 67}, Case{100, 50, 8, 8}, Case{1280, 720, 80, 45}, Case{0, 0, 8, 8}}) {
    const auto size = morphFieldSize(c.width, c.height);
    EXPECT_EQ(size[0], c.fieldWidth) << c.width << "x" << c.height;
    EXPECT_EQ(size[1], c.fieldHeight) << c.width << "x" << c.height;
  }
}

class MorphWarpTest : public ::testing::Test {
 protected:
  // The clock advances before each call, so step receives the time at the end of its own step.
  // Each call hears 192 equal bands at a 16:9 aspect.
  void frames(int count, float level, double step = 1.0 / 60) {
    for (int i = 0; i < count; ++i) warp_.step(step, seconds_ += step, bands(level), 16.0f / 9, points_);
  }
  static std::vector<float> bands(float level) { return std::vector<float>(192, level); }

  MorphWarp warp_;
  // The array that step writes into. It starts zeroed.
  std::array<WarpPoint, MorphWarp::kPoints> points_{};
  double seconds_ = 0;
};

// After a single silent frame, the six points rest in two rows of three. The x positions are
// −0.215, 0 and 0.215 times the aspect. Points 0–2 sit at y −0.143333 and points 3–5 at +0.143333.
TEST_F(MorphWarpTest, PointsRestOnTwoRowsOfThreeAcrossThePicture) {
  frames(1, 0);
  const float aspect = 16.0f / 9;
  const float xs[3] = {-0.215f * aspect, 0, 0.215f * aspect};
  for (std::size_t k = 0; k < MorphWarp::kPoints; ++k) {
    EXPECT_NEAR(points_[k].restX, xs[k % 3], 1e-6) << k;
    EXPECT_NEAR(points_[k].restY, k < 3 ? -0.143333f : 0.143333f, 1e-5) << k;
    EXPECT_EQ(points_[k].radius, 0.45f);
    EXPECT_EQ(points_[k].displacementX, 0.0f) << "silence leaves the sheet at rest";
  }
}

TEST_F(MorphWarpTest, ALoudChordKicksEveryPointOnceAndTheSpringBringsItBack) {
  // A first frame at 0.05, starting from silence, counts as a rise to full level and kicks every
  // point by 9. The same step then damps the velocity at 3.6 per second for 1/60 s, leaving 9 ×
  // 0.94 = 8.46.
  frames(1, 0.05f);
  EXPECT_NEAR(warp_.impulsePeak(), 9.0, 1e-9) << "a rise to full level kicks by 9";
  for (const auto& state : warp_.states()) {
    EXPECT_NEAR(std::hypot(state.vx, state.vy), 9 * (1 - 3.6 / 60), 1e-9) << "kicked, then damped one step";
  }
  // resetPeaks clears the peak gathered over the first sixty frames. The peak measured next covers
  // only the steady tone.
  frames(60, 0.05f);
  warp_.resetPeaks();
  frames(60, 0.05f);
  EXPECT_LT(warp_.impulsePeak(), 0.05) << "the levels catch up with a steady tone, so it kicks no more";
  warp_.resetPeaks();
  frames(180, 0.05f);
  for (const auto& state : warp_.states()) EXPECT_LT(std::hypot(state.x, state.y), 0.05) << "back near rest";
}

TEST_F(MorphWarpTest, ReachIsHeldAt1Point6AndCounted) {
  // Alternating one loud frame with one silent frame makes a fresh rise every other frame. The
  // points are pushed out until the reach limit holds them.
  for (int i = 0; i < 8; ++i) {
    frames(1, 0.05f);
    frames(1, 0.0f);
  }
  for (const auto& state : warp_.states()) EXPECT_LE(std::hypot(state.x, state.y), MorphWarp::kReach + 1e-9);
  EXPECT_GT(warp_.clampHits(), 0) << "repeated kicks push the points to the limit";
  // reachPeak records how far the points were pushed before they were held at kReach, so it
  // exceeds kReach.
  EXPECT_GT(warp_.reachPeak(), MorphWarp::kReach);
}

TEST_F(MorphWarpTest, StoppedTimeHoldsThePointsAndTheirLevelsStill) {
  frames(3, 0.05f);
  const auto states = warp_.states();
  const auto levels = warp_.levels();
  // These five frames have a zero step at a much louder level. States, velocities and levels must
  // come out bit-for-bit unchanged.
  frames(5, 0.5f, 0.0);
  for (std::size_t k = 0; k < MorphWarp::kPoints; ++k) {
    EXPECT_EQ(warp_.states()[k].x, states[k].x);
    EXPECT_EQ(warp_.states()[k].vx, states[k].vx) << "no kick piles up while time stands still";
    EXPECT_EQ(warp_.levels()[k], levels[k]);
  }
}

}  // namespace
}  // namespace lum
