// The 1906 arrival's people posed: arms solved within their reach, a hat gripped and carried off the head, and
// each person's placed shapes in their order.
#include "places/vol5/ArrivalPose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol5/ArrivalCrowd.h"
#include "places/vol5/ArrivalShapes.h"

namespace lum {
namespace {

using departure::length;
using departure::sub;

// Compares the three components with one tolerance and names the component that fails.
void expectNear(const departure::Vector3& a, const departure::Vector3& b, float tolerance = 1e-5f) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[std::size_t(i)], b[std::size_t(i)], tolerance) << "component " << i;
}

// With an upper arm of 0.3 and a forearm of 0.265, a target at the shoulder clamps to a reach of
// 0.036, just past their 0.035 difference, a target 1 below clamps to 0.564, just short of their
// 0.565 sum, and a target within reach is met exactly.
TEST(ArrivalPose, TheTwoBoneRuleKeepsTheWristWithinReachAndTheBonesTheirLength) {
  const departure::Vector3 shoulder{0.2f, 1.36f, 0};
  struct Case {
    departure::Vector3 target;
    float reach;
  };
  for (const Case& c : {Case{{0.2f, 1.36f, 0}, 0.036f}, Case{{0.2f, 0.36f, 0}, 0.564f}, Case{{0.5f, 1.6f, 0.1f}, 0}}) {
    const ArrivalTwoBone arm = ArrivalTwoBone::solve(shoulder, c.target, {0.8f, -0.5f, -0.35f});
    const float r = length(sub(arm.wrist, shoulder));
    if (c.reach > 0) {
      EXPECT_NEAR(r, c.reach, 1e-6f);
    } else {
      expectNear(arm.wrist, c.target);
    }
    EXPECT_NEAR(length(sub(arm.elbow, shoulder)), 0.3f, 1e-4f);
    // The forearm length is checked only where the arm is not folded, so the 0.036 case skips it.
    if (r > 0.05f) {
      EXPECT_NEAR(length(sub(arm.wrist, arm.elbow)), 0.265f, 1e-4f);
    }
  }
}

// At lift 0.32 the moving hand sits at the hat grip and the hat counts as in hand, though it is
// still upright on the head at height 1.645.
TEST(ArrivalPose, AHatIsGrippedAtItsBrimThenCarriedAboveTheHand) {
  ArrivalFigure man;
  man.hatKind = 1;
  const ArrivalArmPose gripping = ArrivalArmPose::solve(man, 0.32f, 0);
  EXPECT_TRUE(gripping.hatInHand);
  expectNear(gripping.movingWrist, ArrivalArmPose::hatGrip(man));
  expectNear(gripping.hatAnchor, {0, 1.645f, 0});  // at the grip the hat still sits on the head
  expectNear(gripping.hatAxes[1], {0, 1, 0});

  const float wave = 0.5f;
  const ArrivalArmPose up = ArrivalArmPose::solve(man, 1, wave);
  // With wave 0.5 the wrist is at (0.353, 1.82, 0.09): x gains 0.15 per unit of wave and y loses
  // 0.04 times its square.
  expectNear(up.movingWrist, {0.178f + 0.1f + 0.15f * wave, 1.83f - 0.04f * wave * wave, 0.09f});
  EXPECT_GT(up.hatAnchor[1], 1.83f) << "the hat rides above the hand";
  EXPECT_NEAR(length(up.hatAxes[0]), 1, 1e-5f);

  // Setting leftArm mirrors the moving wrist to negative x; at lift 0.2 the hat has not yet been
  // taken.
  man.leftArm = 1;
  EXPECT_LT(ArrivalArmPose::solve(man, 1, 0).movingWrist[0], 0) << "the left arm moves on the -x side";
  EXPECT_FALSE(ArrivalArmPose::solve(man, 0.2f, 0).hatInHand);
}

// A woman under hat kind 3 waves with an empty hand: the wrist goes from below 1.0 at lift 0 to
// above 1.8 at lift 1.
TEST(ArrivalPose, AWaveWithoutAHatLiftsTheArmOverTheHead) {
  ArrivalFigure woman;
  woman.woman = 1;
  woman.hatKind = 3;
  const ArrivalArmPose down = ArrivalArmPose::solve(woman, 0, 1);
  const ArrivalArmPose up = ArrivalArmPose::solve(woman, 1, 0);
  EXPECT_LT(down.movingWrist[1], 1.0f);
  EXPECT_GT(up.movingWrist[1], 1.8f);
  EXPECT_EQ(up.raise, 1.0f);
  EXPECT_FALSE(up.hatInHand);
  const ArrivalArmPose odd = ArrivalArmPose::solve(woman, std::nanf(""), std::nanf(""));
  expectNear(odd.movingWrist, down.movingWrist);  // a lift that is not a number counts as 0
}

// Each person's shapes come in a fixed order: body 0 for a man or 1 for a woman, head 6 plus the
// head variant (6 itself under hat kind 3), hair 5 under hat kind 3, hat 9 plus the hat kind when
// that kind is at most 2, then upper arm 2, forearm 3 and hand 4 for each arm.
TEST(ArrivalPose, EveryPersonBecomesItsPlacedShapesInOrder) {
  ArrivalCrowd crowd;
  crowd.fill();
  crowd.figures[0].lift = 1;
  std::array<std::uint32_t, 12> numbers{};
  // Identity numbers make each placed shape's number equal its kind.
  for (std::uint32_t k = 0; k < 12; ++k) numbers[k] = k;
  std::vector<ArrivalPlacedShape> shapes;
  crowd.pose(3.25, numbers, shapes);
  std::size_t at = 0;
  for (int k = 0; k < crowd.count; ++k) {
    SCOPED_TRACE(k);
    const ArrivalFigure& f = crowd.figures[std::size_t(k)];
    std::vector<std::uint32_t> expected{f.woman ? 1u : 0u, 6u + std::uint32_t(f.hatKind == 3 ? 0 : f.headVariant)};
    if (f.hatKind == 3) expected.push_back(5);
    if (f.hatKind <= 2) expected.push_back(9 + std::uint32_t(f.hatKind));
    for (int arm = 0; arm < 2; ++arm) expected.insert(expected.end(), {2, 3, 4});
    ASSERT_LE(at + expected.size(), shapes.size());
    for (std::uint32_t shape : expected) {
      const ArrivalPlacedShape& placed = shapes[at++];
      EXPECT_EQ(placed.shape, shape);
      // Every shape is fully masked, placed the same twice and carries the woman flag in look bit
      // 4; every hand has shade 16.
      EXPECT_EQ(placed.mask, 255u);
      EXPECT_EQ(placed.placement, placed.placementAgain);
      EXPECT_EQ((placed.look >> 4) & 1, f.woman);
      if (shape == 4) {
        EXPECT_EQ(placed.shade, 16u);
      }
    }
  }
  EXPECT_EQ(at, shapes.size());
  // 89 people yield at most 801 shapes, and the first is person 0's body, translated to its x and
  // z.
  EXPECT_LE(shapes.size(), 801u);
  const ArrivalPlacedShape& body = shapes[0];
  EXPECT_EQ(body.placement[0][3], crowd.figures[0].x);
  EXPECT_EQ(body.placement[2][3], crowd.figures[0].z);
}

}  // namespace
}  // namespace lum
