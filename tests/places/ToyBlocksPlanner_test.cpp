/*
 * Tests the planner's free functions on snapshots built from toyBlocksHomePoses with every block
 * marked at rest. These cover which blocks toyBlocksCandidate accepts as a foundation, the plan
 * toyBlocksPlan makes (row depth, arch bridge, towers and step order), the spots
 * toyBlocksFloorSpot picks, and the pose, overlap and projection helpers. Each test starts from
 * homeSnapshot and changes only the poses or atRest flags it needs.
 */
#include "places/vol7/ToyBlocksPlanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lum {
namespace {

// The common start: home poses, each flagged at rest.
ToyBlocksSnapshot homeSnapshot() {
  ToyBlocksSnapshot s;
  s.poses = toyBlocksHomePoses();
  s.atRest.fill(1);
  return s;
}

TEST(ToyBlocksPlanner, AtHomeTheRowLiesAt058AndTheArchSpansBlocksTwoAndFive) {
  const ToyBlocksSnapshot s = homeSnapshot();
  std::vector<int> candidates;
  for (int j = 0; j < kToyBlockCount; ++j) {
    if (toyBlocksCandidate(s, j)) candidates.push_back(j);
  }
  EXPECT_EQ(candidates, (std::vector<int>{1, 2, 5, 7, 8, 10}))
      << "0, 3, 4 and 9 would leave the picture two cubes high; 6 is the arch";

  // The first step must be the arch standing across kept blocks 2 and 5.
  const ToyBlocksPlan plan = toyBlocksPlan(s);
  EXPECT_NEAR(plan.rowDepth, 0.58f, 1e-5f);
  ASSERT_EQ(plan.bridge, 1);
  ASSERT_GE(plan.stepCount, 1);
  const ToyBlocksStep& arch = plan.steps[0];
  EXPECT_EQ(arch.block, kToyBlocksArch);
  EXPECT_EQ(arch.beneath, 2);
  EXPECT_EQ(arch.secondBeneath, 5);
  EXPECT_NEAR(arch.pose.position.x, 0.0f, 1e-5f) << "centred between them: score |1.2 - 1.2| + 0.3 · 0 = 0";
  EXPECT_TRUE(plan.keep[2] && plan.keep[5]);
  EXPECT_EQ(plan.towerCount, 2) << "two towers beside a bridge";
  EXPECT_TRUE(plan.keep[1] || plan.keep[8]);
  // Every block is used at most once, and each step stands on a kept block or on one placed before it.
  std::vector<int> seen(kToyBlockCount, 0);
  for (int i = 0; i < plan.stepCount; ++i) {
    const ToyBlocksStep& step = plan.steps[i];
    ASSERT_GE(step.block, 0);
    EXPECT_EQ(seen[step.block]++, 0) << "block " << step.block;
    EXPECT_TRUE(plan.keep[step.beneath] || seen[step.beneath]) << "step " << i;
    EXPECT_FALSE(plan.keep[step.block]);
  }
}

// Block 3 moved to x 0.6, y 0.95 in the row at depth 0.58 stands on block 5 and rules it out.
// Block 8 is ruled out only by its cleared atRest flag, while the untouched block 2 stays a
// candidate.
TEST(ToyBlocksPlanner, BlockedOrBusyCubesAreNoFoundation) {
  ToyBlocksSnapshot s = homeSnapshot();
  // A block lying on block 5, and block 8 still moving.
  s.poses[3] = toyBlocksPose({0.6f, 0.95f, 0.58f}, 0);
  s.atRest[8] = 0;
  EXPECT_FALSE(toyBlocksCandidate(s, 5));
  EXPECT_FALSE(toyBlocksCandidate(s, 8));
  EXPECT_TRUE(toyBlocksCandidate(s, 2));

  ToyBlocksSnapshot nothing = homeSnapshot();
  // With every block tipped there are no candidates, so the plan has no steps and no bridge.
  for (BodyPose& pose : nothing.poses) pose = toyBlocksPose(pose.position, 0, 0.7f);  // every block tipped
  const ToyBlocksPlan empty = toyBlocksPlan(nothing);
  EXPECT_EQ(empty.stepCount, 0);
  EXPECT_EQ(empty.bridge, 0);
}

TEST(ToyBlocksPlanner, FloorSpotsStayOnTheMatClearOfBlocksAndBehindTheBuild) {
  const ToyBlocksSnapshot s = homeSnapshot();
  const ToyBlocksPlan plan = toyBlocksPlan(s);
  // Runs once with keepVisible true and once with it false; either way block 3's spot must sit at
  // y 0.35 with z at most 1.36, be in view, be clear of the other blocks and touch no planned
  // step.
  for (const bool keepVisible : {true, false}) {
    const auto spot = toyBlocksFloorSpot(s, plan, 3, 1.5f, -0.3f, keepVisible, 0.3f);
    ASSERT_TRUE(spot) << keepVisible;
    const Vec3f p = spot->position;
    EXPECT_EQ(p.y, 0.35f);
    EXPECT_LE(p.z, 1.36f);
    EXPECT_TRUE(toyBlocksInView(*spot, toyBlockHalf(3)));
    EXPECT_TRUE(toyBlocksClear(s, *spot, {0.36f, 0.3f, 0.36f}, 3));
    for (int i = 0; i < plan.stepCount; ++i) {
      EXPECT_FALSE(toyBlocksOverlap(*spot, toyBlockHalf(3), plan.steps[i].pose, toyBlockHalf(plan.steps[i].block)));
    }
  }
}

TEST(ToyBlocksGeometry, PosesOverlapAndTheCameraAgreeWithTheirDefinitions) {
  // toyBlocksPose turns about y, so the first axis is (cos, 0, -sin) of the yaw, and toyBlocksYaw
  // reads the same angle back.
  const BodyPose yawed = toyBlocksPose({0, 0, 0}, 0.5f);
  EXPECT_NEAR(yawed.axes[0].x, std::cos(0.5f), 1e-6f);
  EXPECT_NEAR(yawed.axes[0].z, -std::sin(0.5f), 1e-6f);
  EXPECT_NEAR(toyBlocksYaw(yawed), 0.5f, 1e-6f);
  const Vec3f cube{0.3f, 0.3f, 0.3f};
  const BodyPose a = toyBlocksPose({0, 0.35f, 0}, 0);
  // The blocks are cubes of half size 0.3 next to one at the origin. At x 0.6 the faces only
  // touch, which counts as apart, while 0.59 overlaps. Turned by π/4, a corner reaches 0.3·√2 ≈
  // 0.424 from its centre, so 0.7 overlaps (0.3 + 0.424 ≈ 0.724) but 0.75 does not. A cube at
  // height 0.95 is exactly 0.6 above and rests on the first.
  const struct {
    Vec3f at;
    float yaw;
    bool overlaps;
  } cases[] = {
      {{0.6f, 0.35f, 0}, 0, false},  // touching faces do not overlap
      {{0.59f, 0.35f, 0}, 0, true},
      {{0.7f, 0.35f, 0}, 0.785398f, true},  // a corner turned into the face
      {{0.75f, 0.35f, 0}, 0.785398f, false},
      {{0, 0.95f, 0}, 0.3f, false},  // resting on top
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toyBlocksOverlap(a, cube, toyBlocksPose(c.at, c.yaw), cube), c.overlaps) << c.at.x << " " << c.yaw;
  }
  // The projection checks are fixed numbers: a point at height 1.9 on x 0 lands at sy ≈ 0.41667, x
  // = 0.45·4.8 reaches sx 1, and a tall block at x 2.6 is out of view.
  const ScreenSpot eyeLevel = toyBlocksProject({0, 1.9f, 0});
  EXPECT_NEAR(eyeLevel.sy, 0.41666663f, 1e-6f);
  EXPECT_NEAR(toyBlocksProject({0.45f * 4.8f, 1.9f, 0}).sx, 1.0f, 1e-5f);
  EXPECT_FALSE(toyBlocksInView(toyBlocksPose({2.6f, 0.95f, -0.7f}, 0), {0.33f, 0.6f, 0.33f}));
}

}  // namespace
}  // namespace lum
