// The papyrus marsh's scene and birds as painted triangles: stalks leaning in the wind, the leaves only some
// stalks carry, the cartouche keeping its shape on a wide picture, mirrored birds and the kingfishers' halos.
#include "painting/PapyrusScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "painting/PapyrusBirds.h"

namespace lum::testing {
namespace {

TEST(PapyrusScene, AStalkLeansFromItsBaseAndDroopsAtItsHead) {
  const PapyrusStalk& s = kRightStalks[6];
  struct Case {
    double lean;
    PapyrusPoint point, moved;
  };
  // At lean ±0.6 the head of the seventh right stalk moves 39 across and 7.2 down (y grows), in
  // the direction of the lean; the base stays put, and zero lean moves nothing.
  for (const Case& c :
       {Case{0.6, {s.headX, s.headY}, {s.headX + 39, s.headY + 7.2f}},
        Case{-0.6, {s.headX, s.headY}, {s.headX - 39, s.headY + 7.2f}},
        Case{0.6, {s.baseX, s.baseY}, {s.baseX, s.baseY}}, Case{0.0, {s.headX, s.headY}, {s.headX, s.headY}}}) {
    const PapyrusPoint p = leanedPoint(s, c.point, c.lean);
    EXPECT_NEAR(p[0], c.moved[0], 1e-3f) << c.lean;
    EXPECT_NEAR(p[1], c.moved[1], 1e-3f) << c.lean;
  }
}

TEST(PapyrusScene, OnlyStalksOfShapeThreeOnHaveALeaf) {
  const auto painted = [](int shape) {
    PapyrusCanvas canvas;
    drawStalk(canvas, kRightStalks[4], 0.2, shape);
    return canvas.vertices.size();
  };
  // Shapes 0 to 2 paint the same number of vertices, and shapes 3 and 4 paint more, because of the
  // leaf.
  EXPECT_EQ(painted(0), painted(1));
  EXPECT_EQ(painted(1), painted(2));
  EXPECT_GT(painted(3), painted(2));
  EXPECT_EQ(painted(3), painted(4));
}

TEST(PapyrusScene, TheCartoucheKeepsItsShapeOnAWidePicture) {
  const auto extent = [](std::uint32_t width) {
    PapyrusCanvas canvas;
    canvas.beginFrame(width, 750);
    drawCartouche(canvas);
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const PaintedVertex& v : canvas.vertices) {
      left = std::min(left, v.x), right = std::max(right, v.x);
      top = std::min(top, v.y), bottom = std::max(bottom, v.y);
    }
    // Undoing the stretch and scaling by width / 750 gives the group's width in picture heights:
    // at 1200 the stretch is 1, so this is span / 1200 × 1.6 = span / 750, and at 2400 it is span
    // / 2 / 1200 × 3.2, again span / 750.
    return std::array<float, 3>{(right - left) / canvas.xStretch / 1200.0f * static_cast<float>(width) / 750.0f,
                                bottom - top, canvas.xStretch};
  };
  const std::array<float, 3> normal = extent(1200), wide = extent(2400);
  // 2400 / 750 = 3.2, and 3.2 / 1.6 = 2.
  ASSERT_NEAR(wide[2], 2.0f, 1e-6f);
  // Measured in the picture's heights, the group is about as wide on the wide picture (its tilt flattens, which
  // turns it a little more along the bank) and a little lower.
  EXPECT_NEAR(wide[0], normal[0], 0.05f * normal[0]);
  EXPECT_LT(wide[1], normal[1]);
  EXPECT_GT(wide[1], 0.8f * normal[1]);
}

// The area a painting's solid triangles cover, and where its middle lies across.
std::array<double, 2> areaAndMiddle(const std::vector<PaintedVertex>& v) {
  // Each solid triangle adds its area and its area times its centroid's x, so the middle is the
  // area-weighted mean x; with no solid area it is 0.
  double area = 0, moment = 0;
  for (std::size_t t = 0; t + 2 < v.size(); t += 3) {
    if (v[t].coverage != 1 || v[t + 1].coverage != 1 || v[t + 2].coverage != 1) continue;
    const double a =
        std::abs((v[t + 1].x - v[t].x) * (v[t + 2].y - v[t].y) - (v[t + 2].x - v[t].x) * (v[t + 1].y - v[t].y)) / 2;
    area += a;
    moment += a * (v[t].x + v[t + 1].x + v[t + 2].x) / 3;
  }
  return {area, area > 0 ? moment / area : 0};
}

TEST(PapyrusBirds, ABirdFacingBackIsTheMirrorOfOneFacingForward) {
  const BirdPose pose = birdPose(1.0);
  PapyrusCanvas forward, back, turning;
  // The three birds differ only in the fourth value: 1, -1 and 0.5.
  drawBird(forward, {600, 300, 1.2, 1, 0, false}, pose);
  drawBird(back, {600, 300, 1.2, -1, 0, false}, pose);
  drawBird(turning, {600, 300, 1.2, 0.5, 0, false}, pose);
  const std::array<double, 2> f = areaAndMiddle(forward.vertices), b = areaAndMiddle(back.vertices);
  const std::array<double, 2> t = areaAndMiddle(turning.vertices);
  ASSERT_GT(f[0], 1000.0);
  EXPECT_NEAR(b[0], f[0], 1e-3 * f[0]);
  // The two middles must lie the same distance either side of x = 600.
  EXPECT_NEAR(b[1] - 600, 600 - f[1], 0.05) << "mirrored about the eye";
  EXPECT_LT(t[0], 0.75 * f[0]) << "mid-turn the figure is squeezed across";
}

TEST(PapyrusBirds, TheWingBeatOpensAndTheSmallKingfishersWearAHalo) {
  struct Case {
    double phase, opening, curl;
  };
  // One full wing-beat cycle, 2π.
  const double cycle = 2 * 3.14159265358979323846;
  // At phases of 0, 0.42, 0.71 and 1 cycle the opening must be 0, 1, 0.5 and 0, and the curl 0, 0,
  // 1 and 0, so the pose repeats every cycle.
  for (const Case& c : {Case{0, 0, 0}, Case{0.42 * cycle, 1, 0}, Case{0.71 * cycle, 0.5, 1}, Case{cycle, 0, 0}}) {
    const BirdPose pose = birdPose(c.phase);
    EXPECT_NEAR(pose.opening, c.opening, 1e-9) << c.phase;
    EXPECT_NEAR(pose.curl, c.curl, 1e-9) << c.phase;
  }
  const PapyrusMarsh marsh = freshMarsh();
  for (std::uint32_t i = 0; i < 3; ++i) {
    const KingfisherRow& row = kKingfisherRows[i];
    PapyrusCanvas kingfisher, plain;
    drawKingfisher(kingfisher, marsh, i);
    // A plain bird at the row's home and size in the default pose, the same figure without any
    // halo.
    drawBird(plain, {row.homeX, row.homeY, row.size, 1, 0, false}, BirdPose{});
    // The halo shows as extra vertices, so only the first row's kingfisher may match the plain
    // bird's count.
    if (i == 0) {
      EXPECT_EQ(kingfisher.vertices.size(), plain.vertices.size()) << "the big kingfisher has no halo";
    } else {
      EXPECT_GT(kingfisher.vertices.size(), plain.vertices.size()) << i;
    }
  }
}

}  // namespace
}  // namespace lum::testing
