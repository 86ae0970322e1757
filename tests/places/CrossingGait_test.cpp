// The crossing's walker gait: a foot that lands where it was aimed, a flight that leaves the ground without a
// jump, a step in place that sways toward the standing foot and back, the legs' pitch limits, and the ground's
// dice against the 32-bit hash of its signed column and row.
#include <gtest/gtest.h>

#include <cmath>

#include "os/Random.h"
#include "places/vol5/CrossingCrowd.h"
#include "places/vol5/CrossingEffect.h"
#include "places/vol5/CrossingGait.h"

namespace lum {
namespace {

// A walker of size 1.5 at the origin facing +x, foot 1 half a stride behind (`behind`) or beside foot 0.
CrossingWalker standingWalker(double behind = 0) {
  // Foot 0 sits at z −0.12 and foot 1 at z +0.12, with the hip at 1.3.
  CrossingWalker w;
  w.size = 1.5;
  w.feet[0] = {0, -0.09, -0.12};
  w.feet[1] = {-behind, 0.09, 0.12};
  w.hip = 1.3;
  return w;
}

// Straight-line distance over x, height and z.
double distance(const CrossingFoot& a, const CrossingFoot& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.height - b.height) * (a.height - b.height) +
                   (a.z - b.z) * (a.z - b.z));
}

TEST(CrossingGait, AStrideLiftsOffWithoutAJumpAndLandsOnItsTarget) {
  const CrossingWalker w = standingWalker(0.5);
  const CrossingMeasures m = CrossingMeasures::of(w.size);
  const std::array<double, 3> target{0.5, 0.09, 0.12};
  // Foot 1 starts half a stride behind and is aimed half a stride ahead of the origin.
  const CrossingStep step = CrossingStep::build(w, 1, target, 0, {0.5, 0}, m);
  // Phase 0.2 is the last moment of toe-off. A gap of under 1e-3 between it and the next instant
  // shows the foot leaves the ground without a jump.
  const CrossingPose lifting = step.pose(0.2, m), flying = step.pose(0.2 + 1e-6, m);
  EXPECT_TRUE(lifting.feet[1].planted) << "0.2 is still toe-off";
  EXPECT_FALSE(flying.feet[1].planted);
  EXPECT_LT(distance(lifting.feet[1], flying.feet[1]), 1e-3) << "the flight starts from the lift-off";
  EXPECT_LT(lifting.feet[1].pitch, 0) << "the heel rises as it leaves";
  // A phase of 3 is held to 1, so both poses put the foot in the same place.
  const CrossingPose landed = step.pose(1, m), beyond = step.pose(3, m);
  const CrossingFoot aimed = crossingFootAt(target[0], target[1], target[2], step.landingPitch, m);
  EXPECT_LT(distance(landed.feet[1], aimed), 2e-3) << "on the heel of its landing foot";
  EXPECT_EQ(landed.feet[1].x, beyond.feet[1].x) << "a phase above 1 is taken as 1";
  EXPECT_NEAR(landed.body.x, step.bodyEnd[0], 1e-9);
  for (double t = 0.25; t < 1; t += 0.05) {
    const CrossingPose p = step.pose(t, m);
    EXPECT_GT(p.feet[1].height, 0.5 * m.ankle) << "the flying foot stays off the ground at " << t;
    const CrossingFoot& stance = p.feet[0];
    // The standing hip sits hipHalf to the side in z, so its reach is measured from the body
    // shifted by that amount.
    const double reach = std::hypot(p.body.x - stance.x, p.body.hip - stance.height, p.body.z - m.hipHalf - stance.z);
    EXPECT_LE(reach, m.thigh + m.shin + 1e-9) << "the standing leg reaches its hip at " << t;
  }
}

TEST(CrossingGait, AStepInPlaceSwaysTowardTheStandingFootAndBack) {
  const CrossingWalker w = standingWalker();
  const CrossingMeasures m = CrossingMeasures::of(w.size);
  // Foot 0 steps onto its own spot with no drift.
  const CrossingStep step = CrossingStep::build(w, 0, {0, -0.09, -0.12}, 0, {0, 0}, m);
  EXPECT_EQ(step.driftEnd[0], 0);
  EXPECT_EQ(step.driftEnd[1], 0);
  // Mid-step the body leans toward +z, where the standing foot 1 is.
  EXPECT_GT(step.body(0.5, m).z, 0.02) << "toward foot 1, the standing one";
  EXPECT_NEAR(step.body(1, m).z, step.bodyEnd[1], 1e-12);
  EXPECT_NEAR(step.body(0, m).z, 0, 1e-12);
}

TEST(CrossingGait, AFootTheLegCannotReachKeepsItsPitchLimit) {
  const CrossingMeasures m = CrossingMeasures::of(1.5);
  // Both legs are given the same reach, the leg length the measures give at cos 0.105.
  const double reach = m.leg(std::cos(0.105));
  struct Case {
    double hipX;
    double pitch;
  };
  // A hip 3 behind the foot must leave it at the 0.4 pitch limit, and one 3 ahead at −1.4. Both
  // feet stay planted.
  for (const Case c : {Case{-3, 0.4}, Case{3, -1.4}}) {
    const CrossingFoot foot = crossingSolveLeg({c.hipX, 1.0, 0}, 0, 0, 0, reach, reach, m);
    EXPECT_DOUBLE_EQ(foot.pitch, c.pitch) << "hip at " << c.hipX;
    EXPECT_TRUE(foot.planted);
  }
  // With the hip straight above the foot, the foot stays flat at ankle height.
  const CrossingFoot flat = crossingSolveLeg({0, 1.0, 0}, 0, 0, 0, reach, reach, m);
  EXPECT_EQ(flat.pitch, 0) << "a hip above the foot leaves it flat";
  EXPECT_DOUBLE_EQ(flat.height, m.ankle);
}

TEST(CrossingDice, EachByteIsTheHashOfItsSignedColumnAndRow) {
  // A 256 × 256 table of bytes, indexed y × 256 + x.
  const std::vector<std::uint8_t> dice = crossingDice();
  ASSERT_EQ(dice.size(), 65536u);
  struct Case {
    std::uint32_t x, y;
    std::int32_t sx, sy;
  };
  // Each column and row is read as a signed byte: 200 becomes −56, 128 becomes −128 and 255
  // becomes −1.
  for (const Case c : {Case{0, 0, 0, 0}, Case{127, 128, 127, -128}, Case{200, 3, -56, 3}, Case{255, 255, -1, -1}}) {
    // The row is offset by 32768 and hashed, the column and 32768 are added, and that sum is
    // hashed again. The top 24 bits of the result are scaled to 0 to 255 and rounded.
    const std::uint32_t h = lowbias32(std::uint32_t(c.sx) + lowbias32(std::uint32_t(c.sy) + 32768u) + 32768u) >> 8;
    EXPECT_EQ(dice[c.y * 256 + c.x], std::lround(255.0 * h / 16777216.0)) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace lum
