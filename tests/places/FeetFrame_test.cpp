// Dancing's frame preparation: shoe model matrices (pivots, mirror), the 26-shoe cap with the spats first, ink
// rectangles padded by the pixel scale and merged, a shoe behind the near plane inking the whole picture, the
// gum's rectangle, and the light matrix (nothing shadowed without shoes; fitted around the shoes otherwise).
#include "places/vol2/FeetFrame.h"

#include <gtest/gtest.h>

#include <cmath>

#include "places/vol2/FeetShoeKinds.h"

namespace lum {
namespace {

// The helper builds a pose at scale 1, of kind 4 unless told otherwise; every other field keeps
// its default.
FeetShoePose shoe(float x, float depth, float heading, std::int32_t kind = 4) {
  FeetShoePose p;
  p.x = x;
  p.depth = depth;
  p.heading = heading;
  p.kind = kind;
  p.scale = 1;
  return p;
}

std::array<double, 3> apply(const std::array<float, 16>& m, double x, double y, double z) {
  return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
          m[2] * x + m[6] * y + m[10] * z + m[14]};
}

TEST(FeetFrame, ModelMatricesTurnShoesAboutTheirPivotsAndMirrorTheLeft) {
  struct Case {
    const char* name;
    float heelLift, toeLift;
    std::uint8_t left;
    std::array<double, 3> shoePoint;  // in the shoe's units
    std::array<double, 3> expected;   // in the scene, the shoe at (0.3, 0.02, 1.2) facing +x, scale 2
  };
  // With scale 2, shoe x maps to scene x and shoe z to scene depth, each doubled. So z 0.05 lands
  // at depth 1.2 + 0.1, and a left shoe flips it to 1.1.
  const double heel = -0.086, toe = 0.19;  // the oxford's pivots
  const Case cases[] = {
      {"flat: the origin", 0, 0, 0, {0, 0, 0}, {0.3, 0.02, 1.2}},
      {"flat: across the shoe", 0, 0, 0, {0, 0, 0.05}, {0.3, 0.02, 1.3}},
      {"left: mirrored across", 0, 0, 1, {0, 0, 0.05}, {0.3, 0.02, 1.1}},
      {"heel lift keeps the heel pivot", 0.4f, 0, 0, {heel, 0, 0}, {0.3 + 2 * heel, 0.02, 1.2}},
      {"heel lift raises the toe", 0.4f, 0, 0, {heel + 0.1, 0, 0},
       {0.3 + 2 * (heel + 0.1 * std::cos(0.4)), 0.02 + 2 * 0.1 * std::sin(0.4), 1.2}},
      {"toe lift keeps the toe pivot", 0, 0.3f, 0, {toe, 0, 0}, {0.3 + 2 * toe, 0.02, 1.2}},
      {"toe lift raises the heel", 0, 0.3f, 0, {toe - 0.1, 0, 0},
       {0.3 + 2 * (toe - 0.1 * std::cos(0.3)), 0.02 + 2 * 0.1 * std::sin(0.3), 1.2}},
  };
  for (const Case& c : cases) {
    FeetShoePose p = shoe(0.3f, 1.2f, 0);
    p.height = 0.02f;
    p.scale = 2;
    p.heelLift = c.heelLift;
    p.toeLift = c.toeLift;
    p.left = c.left;
    FeetFrame frame;
    // This is called with no spats, one band shoe, no gum, clock 0 and a 320×180 picture.
    frame.prepare({}, std::span<const FeetShoePose>(&p, 1), FeetStrand{}, 0, 320, 180);
    ASSERT_EQ(frame.instances().size(), 1u);
    const auto got = apply(frame.instances()[0].model, c.shoePoint[0], c.shoePoint[1], c.shoePoint[2]);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(got[axis], c.expected[axis], 1e-5) << c.name << " " << axis;
  }
  // A heading of 1 carries the shoe's forward unit point to (cos 1, depth 1 + sin 1). So a
  // positive heading turns from +x toward greater depth.
  FeetShoePose turned = shoe(0, 1, 1.0f);
  FeetFrame frame;
  frame.prepare({}, std::span<const FeetShoePose>(&turned, 1), FeetStrand{}, 0, 320, 180);
  const auto ahead = apply(frame.instances()[0].model, 1, 0, 0);
  EXPECT_NEAR(ahead[0], std::cos(1.0), 1e-6);
  EXPECT_NEAR(ahead[2], 1 + std::sin(1.0), 1e-6);
}

TEST(FeetFrame, AtMostTwentySixShoesWithTheSpatsFirst) {
  // Two spats of kind 7 plus 28 band shoes make 30 poses. These are cut to kFeetMostInstances, the
  // spats keep the first two places, and instance numbers count up from 1.
  std::vector<FeetShoePose> spats = {shoe(-0.1f, 0.9f, -1.5f, 7), shoe(0.1f, 0.9f, -1.5f, 7)};
  std::vector<FeetShoePose> band;
  for (int i = 0; i < 28; ++i) band.push_back(shoe(-1.0f + 0.07f * i, 1.4f, 0, i % 7));
  FeetFrame frame;
  frame.prepare(spats, band, FeetStrand{}, 0, 320, 180);
  ASSERT_EQ(frame.instances().size(), kFeetMostInstances);
  EXPECT_EQ(frame.instances()[0].kind, 7.0f);
  EXPECT_EQ(frame.instances()[1].kind, 7.0f);
  for (std::size_t i = 0; i < frame.instances().size(); ++i) EXPECT_EQ(frame.instances()[i].number, i + 1.0f);
}

// The expected rectangle is rebuilt from kind 4's box. Its 8 corners are projected through the
// model and viewProjection into pixels, with y flipped so it grows downward. The bounds are padded
// by 4 px or 5 px, floored and ceiled, and allowed 1 px of slack.
TEST(FeetFrame, InkRectanglesHoldTheShoeWithAPaddingFromThePixelScale) {
  struct Case {
    std::uint32_t width, height;
    float pixelScale;
    double pad;
  };
  for (const Case& c : {Case{1920, 1080, 1.5f, 4}, Case{2565, 1443, 2.00390625f, 5}}) {
    FeetShoePose p = shoe(0.1f, 1.3f, 0.4f);
    FeetFrame frame;
    frame.prepare({}, std::span<const FeetShoePose>(&p, 1), FeetStrand{}, 0, c.width, c.height);
    EXPECT_FLOAT_EQ(frame.uniforms().pixelScale, c.pixelScale);
    ASSERT_EQ(frame.inkRects().size(), 1u);
    const FeetInkRect& r = frame.inkRects()[0];
    const auto& vp = frame.uniforms().viewProjection;
    const VolumeShape& box = kFeetShoeKinds[4];
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (int corner = 0; corner < 8; ++corner) {
      const auto q = apply(frame.instances()[0].model, (corner & 1) ? box.to[0] : box.from[0],
                           (corner & 2) ? box.to[1] : box.from[1], (corner & 4) ? box.to[2] : box.from[2]);
      const double w = vp[3] * q[0] + vp[7] * q[1] + vp[11] * q[2] + vp[15];
      const double px = ((vp[0] * q[0] + vp[4] * q[1] + vp[8] * q[2] + vp[12]) / w * 0.5 + 0.5) * c.width;
      const double py = (0.5 - (vp[1] * q[0] + vp[5] * q[1] + vp[9] * q[2] + vp[13]) / w * 0.5) * c.height;
      x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
    }
    EXPECT_NEAR(r.x0, std::floor(x0 - c.pad), 1.0) << c.width;
    EXPECT_NEAR(r.x1, std::ceil(x1 + c.pad), 1.0) << c.width;
    EXPECT_NEAR(r.y0, std::floor(y0 - c.pad), 1.0) << c.width;
    EXPECT_NEAR(r.y1, std::ceil(y1 + c.pad), 1.0) << c.width;
  }
}

TEST(FeetFrame, AShoeBehindTheNearPlaneInksTheWholePicture) {
  // The middle shoe, at depth -0.1, is behind the near plane. Its full-picture rectangle swallows
  // the other two shoes' rectangles, leaving one.
  const std::vector<FeetShoePose> band = {shoe(0.5f, 1.5f, 0), shoe(0, -0.1f, 0), shoe(-0.5f, 1.0f, 0)};
  FeetFrame frame;
  frame.prepare({}, band, FeetStrand{}, 0, 320, 180);
  ASSERT_EQ(frame.inkRects().size(), 1u);
  EXPECT_EQ(frame.inkRects()[0].x0, 0u);
  EXPECT_EQ(frame.inkRects()[0].y0, 0u);
  EXPECT_EQ(frame.inkRects()[0].x1, 320u);
  EXPECT_EQ(frame.inkRects()[0].y1, 180u);
}

// Rectangles whose edges meet, as x1 10 against x0 10, merge, while a one-pixel gap keeps them
// apart. Merging repeats until no pair touches, so the third case's thin rectangle joins the first
// two. Survivors keep the order of the first rectangle in each group.
TEST(FeetFrame, RectanglesThatTouchOrOverlapMerge) {
  struct Case {
    const char* name;
    std::vector<FeetInkRect> rects;
    std::vector<FeetInkRect> merged;
  };
  const Case cases[] = {
      {"sharing an edge", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
      {"apart", {{0, 0, 10, 10}, {11, 0, 20, 10}}, {{0, 0, 10, 10}, {11, 0, 20, 10}}},
      {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
      {"a merge that reaches a third", {{0, 0, 10, 10}, {30, 0, 40, 10}, {9, 0, 31, 2}}, {{0, 0, 40, 10}}},
      {"one inside another", {{0, 0, 100, 100}, {20, 20, 30, 30}, {200, 0, 210, 10}},
       {{0, 0, 100, 100}, {200, 0, 210, 10}}},
  };
  for (const Case& c : cases) {
    std::vector<FeetInkRect> rects = c.rects;
    mergeInkRects(rects);
    ASSERT_EQ(rects.size(), c.merged.size()) << c.name;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      EXPECT_EQ(rects[i].x0, c.merged[i].x0) << c.name;
      EXPECT_EQ(rects[i].y0, c.merged[i].y0) << c.name;
      EXPECT_EQ(rects[i].x1, c.merged[i].x1) << c.name;
      EXPECT_EQ(rects[i].y1, c.merged[i].y1) << c.name;
    }
  }
}

// With no shoes, the light matrix is the identity with element 14 set to 2, a column-major
// translation of 2 along the third axis. A gum spot alone gives exactly one ink rectangle. Strand
// thickness stays 0, and the clock passes through as given.
TEST(FeetFrame, WithoutShoesNothingIsShadowedAndOnlyTheGumIsInked) {
  FeetStrand gum;
  gum.spotShown = true;
  gum.spotX = 0.1f;
  gum.spotDepth = 1.3f;
  gum.spotRadius = 0.03f;
  gum.topHeight = 0.05f;  // not shown: the rectangle stays on the floor
  for (bool withGum : {false, true}) {
    FeetFrame frame;
    frame.prepare({}, {}, withGum ? gum : FeetStrand{}, 2.5, 320, 180);
    const auto& light = frame.uniforms().light;
    // Indices 0, 5, 10 and 15, the ones where i % 5 == 0, are the diagonal.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(light[i], i == 14 ? 2.0f : (i % 5 == 0 ? 1.0f : 0.0f)) << i;
    EXPECT_EQ(frame.inkRects().size(), withGum ? 1u : 0u);
    EXPECT_EQ(frame.uniforms().spotShown, withGum ? 1.0f : 0.0f);
    EXPECT_EQ(frame.uniforms().strandThickness, 0.0f);
    EXPECT_EQ(frame.uniforms().clock, 2.5f);
  }
}

TEST(FeetFrame, TheLightMatrixHoldsEveryShoeInsideTheShadowMap) {
  // The side is 1.75 for an argument of 1.0 and 1.0 for 0.4.
  EXPECT_EQ(feetShadowSide(1.0), 1.75);
  EXPECT_EQ(feetShadowSide(0.4), 1.0);
  EXPECT_NEAR(feetShadowSide(1.0) / 2048, 0.00085, 0.00001);
  // Every corner of three shoes, of different kinds and headings, must map through the light
  // matrix into (-1, 1) in its first two coordinates and (0, 1) in its third.
  const std::vector<FeetShoePose> band = {shoe(-0.8f, 1.0f, 0.3f, 1), shoe(0.7f, 1.9f, 2.0f, 0),
                                          shoe(0.0f, 1.4f, -1.0f, 5)};
  FeetFrame frame;
  frame.prepare({}, band, FeetStrand{}, 0, 320, 180);
  const auto& light = frame.uniforms().light;
  for (std::size_t i = 0; i < band.size(); ++i) {
    const VolumeShape& box = kFeetShoeKinds[static_cast<std::size_t>(band[i].kind)];
    for (int corner = 0; corner < 8; ++corner) {
      const auto q = apply(frame.instances()[i].model, (corner & 1) ? box.to[0] : box.from[0],
                           (corner & 2) ? box.to[1] : box.from[1], (corner & 4) ? box.to[2] : box.from[2]);
      const auto l = apply(light, q[0], q[1], q[2]);
      EXPECT_GT(l[0], -1);
      EXPECT_LT(l[0], 1);
      EXPECT_GT(l[1], -1);
      EXPECT_LT(l[1], 1);
      EXPECT_GT(l[2], 0);
      EXPECT_LT(l[2], 1);
    }
  }
}

}  // namespace
}  // namespace lum
