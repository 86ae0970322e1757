// The clones' trebuchet: the arm's swing and its release, the machine mirrored when it throws the other way,
// the sling only while cocked, and a beam's box.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "places/vol1/clones/ClonesTrebuchet.h"

namespace lum {
namespace {

TEST(ClonesTrebuchet, TheArmSwingsFromCockedThroughUprightAndLetsGoThere) {
  // Each row gives a time, the arm angle expected at that time, and its tolerance.
  struct Row {
    double t;
    float angle;
    float within;
  };
  // A tolerance of 0 at t = -1 and t = 0 makes EXPECT_NEAR demand the exact cocked angle, so
  // before the swing starts the arm is held still.
  const Row rows[] = {{-1.0, 3.752458f, 0}, {0.0, 3.752458f, 0}, {0.5, 2.0185f, 5e-4f}, {1.0, 0.873f, 5e-4f}};
  for (const Row& row : rows) EXPECT_NEAR(clonesArmAngle(row.t), row.angle, row.within) << row.t;
  // Release comes at about 0.6108, the moment the arm stands at π/2.
  const double release = clonesReleaseTime();
  EXPECT_NEAR(release, 0.6108, 5e-4);
  const float upright = clonesArmAngle(release);
  EXPECT_NEAR(upright, std::numbers::pi_v<float> / 2, 1e-6f);
  for (const float side : {1.0f, -1.0f}) {
    // With the arm upright the sling's end lies straight above the base at (3, -4). It sits at
    // height 12 whichever side the machine throws to.
    const ClonesPoint at = clonesReleasePoint(3, -4, side, upright);
    EXPECT_NEAR(at.x, 3.0f, 1e-6f);
    EXPECT_NEAR(at.y, 12.0f, 1e-4f);
    EXPECT_NEAR(at.z, -4.0f, 1e-4f);
  }
  const ClonesPoint cocked = clonesReleasePoint(0, 0, -1, kTrebuchetCocked);
  EXPECT_GT(cocked.z, 0.0f) << "cocked, the sling's end lies behind the throw";
}

TEST(ClonesTrebuchet, ThrowingTheOtherWayMirrorsTheMachineAndTheSlingHangsOnlyWhileCocked) {
  std::vector<ClonesPart> forward;
  std::vector<ClonesPart> backward;
  // A mid-swing angle, so the mirror test isn't met by an arm that is already symmetric.
  const float swinging = clonesArmAngle(0.2);
  addTrebuchet(forward, 10, 20, 1, swinging);
  addTrebuchet(backward, 10, 20, -1, swinging);
  ASSERT_EQ(forward.size(), backward.size());
  ASSERT_GT(forward.size(), 60u);
  for (std::size_t i = 0; i < forward.size(); ++i) {
    // Part by part in the same order, x and z reflect through the base point (10, 20) and y stays
    // the same.
    EXPECT_NEAR(forward[i].centre[0] - 10, -(backward[i].centre[0] - 10), 1e-4f) << i;
    EXPECT_NEAR(forward[i].centre[1], backward[i].centre[1], 1e-5f) << i;
    EXPECT_NEAR(forward[i].centre[2] - 20, -(backward[i].centre[2] - 20), 1e-4f) << i;
  }
  float lowest = 1e9f;
  for (const ClonesPart& part : forward) {
    // The box's lowest corner: its centre's y less the absolute y reach of each of its three
    // half-axes.
    lowest = std::min(lowest, part.centre[1] - std::fabs(part.axisX[1]) - std::fabs(part.axisY[1]) -
                                  std::fabs(part.axisZ[1]));
    // Every part is fully opaque.
    EXPECT_EQ(part.colour[3], 1.0f);
  }
  // It stands on its wheels: their rims, 0.136 thick, reach a little into the ground and no deeper.
  EXPECT_LT(lowest, 0.0f);
  EXPECT_GT(lowest, -0.14f);
  std::vector<ClonesPart> cocked;
  addTrebuchet(cocked, 10, 20, 1, kTrebuchetCocked);
  // Cocking adds exactly two parts and changes nothing else in the count.
  EXPECT_EQ(cocked.size(), forward.size() + 2) << "the sling's two ropes";
}

TEST(ClonesTrebuchet, ABeamIsABoxFromEndToEnd) {
  std::vector<ClonesPart> parts;
  // This beam runs from (0,1,0) to (0,1,4) on side -1 at base (1, 2). Its local midpoint (0,1,2)
  // lands at x = 1 + 0 = 1 and z = 2 + (-1)·2 = 0.
  addBeam(parts, 1, 2, -1, {0, 1, 0}, {0, 1, 4}, 0.1f, {0.5f, 0.25f, 0.125f});
  addBeam(parts, 1, 2, 1, {0, 3, 0}, {0, 3, 0}, 0.2f, {0.5f, 0.25f, 0.125f});
  ASSERT_EQ(parts.size(), 2u);
  const ClonesPart& beam = parts[0];
  EXPECT_NEAR(beam.centre[0], 1.0f, 1e-6f);
  EXPECT_NEAR(beam.centre[1], 1.0f, 1e-6f);
  EXPECT_NEAR(beam.centre[2], 2.0f - 2.0f, 1e-6f) << "mirrored along z";
  // axisZ is half the beam's length: half of 4 is 2.
  EXPECT_NEAR(std::fabs(beam.axisZ[2]), 2.0f, 1e-6f) << "half its length along the beam";
  // The thickness argument, 0.1, becomes the length of both cross half-axes.
  EXPECT_NEAR(std::hypot(beam.axisX[0], beam.axisX[1], beam.axisX[2]), 0.1f, 1e-6f);
  EXPECT_NEAR(std::hypot(beam.axisY[0], beam.axisY[1], beam.axisY[2]), 0.1f, 1e-6f);
  const ClonesPart& point = parts[1];
  // When the two ends coincide, axisZ is exactly zero, yet the beam keeps its 0.2 cross extent.
  EXPECT_EQ(std::hypot(point.axisZ[0], point.axisZ[1], point.axisZ[2]), 0.0f) << "no length, no extent along it";
  EXPECT_NEAR(std::hypot(point.axisX[0], point.axisX[1], point.axisX[2]), 0.2f, 1e-6f);
}

}  // namespace
}  // namespace lum
