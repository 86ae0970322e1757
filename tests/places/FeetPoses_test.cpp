// Shoe poses: flat shoes at rest, a step's lift, the line dance's rows reached at the end of their beat and its
// quarter turn, the arc's toe-tap patterns, and the hop after a surge that shows only on tapping shoes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <utility>

#include "places/vol2/FeetBand.h"

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;

// A walker of scale `scale` standing at (0, 1) facing along x.
struct PoseFixture {
  FeetBand band{3, 0};
  FeetWalker& w;
  // `band` is declared before `w`, so it is already built when `addWalker` runs in `w`'s
  // initializer; the fixture keeps a reference into the band, not a copy of the walker.
  explicit PoseFixture(double scale = 1.0) : w(*band.addWalker(0, 1, 0, 4)) {
    w.scale = scale;
    // Both foot points come from `feetStance` for feet 0 and 1, and the tests below measure every
    // shoe against these `w.feet` entries.
    w.feet = {feetStance(0, scale, 0, 1, 0), feetStance(1, scale, 0, 1, 0)};
  }
  void dance(FeetFormation formation) {
    w.tapPos = 1;
    w.formationAtRest = formation;
  }
  // The walker's two shoes are the last two entries `poseShoes` leaves in `poses()`; the first is
  // foot 0 (right) and the second foot 1 (left), as the first test checks.
  std::pair<FeetShoePose, FeetShoePose> pose(double beats, double time = 0) {
    FeetBandInput input;
    input.beats = beats;
    input.time = time;
    band.poseShoes(w, input);
    const auto& poses = band.poses();
    return {poses[poses.size() - 2], poses[poses.size() - 1]};
  }
};

TEST(FeetPoses, StandingStillShoesLieFlatBehindTheirFootPoints) {
  PoseFixture fixture(1.1);
  const auto [right, left] = fixture.pose(3.5);
  for (const FeetShoePose* shoe : {&right, &left}) {
    const int f = shoe->left;
    // A resting shoe sits 0.08 scaled metres behind its foot point along x; at scale 1.1 that is
    // 0.088.
    EXPECT_NEAR(shoe->x, fixture.w.feet[f].x - 0.08 * 1.1, 1e-6);
    EXPECT_NEAR(shoe->depth, fixture.w.feet[f].depth, 1e-6);
    EXPECT_EQ(shoe->height, 0.0f);
    EXPECT_EQ(shoe->heelLift, 0.0f);
    EXPECT_EQ(shoe->toeLift, 0.0f);
    // Shoe ids pack the walker id and foot, so walker 3's left shoe would be 7.
    EXPECT_EQ(shoe->id, fixture.w.id * 2 + f);
    EXPECT_FLOAT_EQ(shoe->scale, 1.1f);
  }
  EXPECT_EQ(right.left, 0);
  EXPECT_EQ(left.left, 1);
}

TEST(FeetPoses, AStepHalfDoneLiftsAndTipsItsFoot) {
  PoseFixture fixture(0.9);
  fixture.w.lifted[1] = true;
  // The step runs from clock 2.0 to 3.0 and ends at x 0.3. At clock 2.5 it is half done, so the
  // test expects the foot at x 0.15, lifted 0.05 × 0.9 = 0.045, with heel lift 0.3.
  fixture.w.stepping[1] = {fixture.w.feet[1], {0.3, fixture.w.feet[1].depth, 0}, 2.0, 3.0, false};
  const auto [right, left] = fixture.pose(0, 2.5);
  EXPECT_NEAR(left.height, 0.05 * 0.9, 1e-6);
  EXPECT_NEAR(left.heelLift, 0.3, 1e-6);
  EXPECT_NEAR(left.x, 0.15 - 0.08 * 0.9, 1e-6);
  EXPECT_EQ(right.height, 0.0f);
}

TEST(FeetPoses, LineDanceRowsAreReachedAtTheEndOfTheirBeat) {
  struct Case {
    const char* name;
    double beats;
    double forward, height, heelLift, toeLift, turn;  // foot 0, against the same shoe at rest
  };
  const Case cases[] = {
      {"early in beat 4 the right foot holds beat 3's rest", 4.2, 0, 0, 0, 0, 0},
      {"by the end of beat 4 the toe touches behind", 5.0, -0.14, 0, 0, 0.5, 0},
      {"a heel dig at the end of beat 0", 1.0, 0.14, 0, 0.45, 0, 0},
      {"half way into a stamp the foot is up", 8.7, 0, 0.07, 0, 0, 0},
      {"the quarter turn holds through beat 27", 28.0, 0, 0, 0, 0, kPi / 2},
      {"beat 28 turns back", 29.0, 0, 0, 0, 0, 0},
      {"the next phrase starts over", 37.0, -0.14, 0, 0, 0.5, 0},
  };
  for (const Case& c : cases) {
    // Each case uses fresh fixtures, one resting and one dancing at the same beat, so every
    // difference comes from the line dance alone.
    PoseFixture rest, dancing;
    dancing.dance(FeetFormation::line);
    const FeetShoePose still = rest.pose(c.beats).first;
    const FeetShoePose shoe = dancing.pose(c.beats).first;
    // `feetWrap` brings the heading difference back into range, so a turn and its full-circle
    // equivalent compare equal.
    EXPECT_NEAR(feetWrap(shoe.heading - still.heading), c.turn, 1e-6) << c.name;
    // the foot turns about the walker's centre (0, 1), then moves along its new heading
    const double ct = std::cos(c.turn), st = std::sin(c.turn);
    // This rotates the resting shoe about (0, 1) by the case's turn. For a turn of π/2, x becomes
    // −(depth − 1) and depth becomes 1 + x.
    const double turnedX = still.x * ct - (still.depth - 1) * st;
    const double turnedDepth = 1 + still.x * st + (still.depth - 1) * ct;
    // What is left after the rotation must be the case's forward step along the turned heading.
    EXPECT_NEAR(shoe.x - turnedX, c.forward * ct, 1e-5) << c.name;
    EXPECT_NEAR(shoe.depth - turnedDepth, c.forward * st, 1e-5) << c.name;
    EXPECT_NEAR(shoe.height, c.height, 1e-6) << c.name;
    EXPECT_NEAR(shoe.heelLift, c.heelLift, 1e-6) << c.name;
    EXPECT_NEAR(shoe.toeLift, c.toeLift, 1e-6) << c.name;
  }
}

TEST(FeetPoses, ArcTapsFollowOneOfThreePatternsPerPhrase) {
  std::set<std::pair<int, int>> seen;
  for (int phrase = 0; phrase < 24; ++phrase) {
    PoseFixture fixture;
    fixture.dance(FeetFormation::arc);
    int taps0 = 0, taps1 = 0;
    for (int beat = 0; beat < 16; ++beat) {
      // A phrase is 16 beats, and the pose is sampled 0.65 into each beat.
      const auto [right, left] = fixture.pose(phrase * 16 + beat + 0.65);  // the middle of the tap
      EXPECT_EQ(right.toeLift, 0.0f);
      if (right.heelLift > 0) taps0 += 1;
      if (left.heelLift > 0) taps1 += 1;
      EXPECT_TRUE(right.heelLift == 0 || std::abs(right.heelLift - 0.3) < 1e-6);
    }
    const std::pair<int, int> counts{taps0, taps1};
    // Each phrase must show one of three tap patterns, and across 24 phrases all three must
    // appear.
    EXPECT_TRUE(counts == std::make_pair(16, 0) || counts == std::make_pair(16, 16) || counts == std::make_pair(8, 8))
        << phrase << ": " << taps0 << ", " << taps1;
    seen.insert(counts);
  }
  EXPECT_EQ(seen.size(), 3u);
}

TEST(FeetPoses, ASurgeHopsOnlyTappingShoes) {
  struct Case {
    const char* name;
    double tapPos;
    double sinceSurge;
    double height;
  };
  const Case cases[] = {
      {"tapping, half way into the hop", 1.0, 0.35, 0.1},
      {"tapping, the hop over", 1.0, 0.7, 0},
      {"barely tapping", 0.01, 0.35, 0},
  };
  for (const Case& c : cases) {
    PoseFixture fixture;
    fixture.dance(FeetFormation::arc);
    // This runs after `dance`, which had set `tapPos` to 1, so this case's value is the one posed.
    fixture.w.tapPos = c.tapPos;
    // The hop is timed from this surge. At 0.35 s after it a fully tapping shoe is 0.1 up, and by
    // 0.7 s it is down again.
    fixture.band.setLastSurge(10.0);
    const FeetShoePose shoe = fixture.pose(4.1, 10.0 + c.sinceSurge).first;  // early in a beat: no tap
    EXPECT_NEAR(shoe.height, c.height, 1e-6) << c.name;
    EXPECT_EQ(shoe.heelLift, 0.0f) << c.name;
  }
}

}  // namespace
}  // namespace lum
