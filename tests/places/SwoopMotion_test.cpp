// Swoop's motion and meshes on the processor: the wandering control points, the open spline, the stage machine
// and its forced stages, the ribbons of the history, the surface of revolution, the palette and the teapot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "places/common/TeapotMesh.h"
#include "places/vol1/SwoopMeshes.h"
#include "places/vol1/SwoopMotion.h"

namespace lum {
namespace {

// Two wanders built from the same pair of arguments match in every frequency and phase, and
// changing only the second argument changes the frequencies. The first six of each stay within
// 0.26 to 1.05 and 0 to about 2π.
TEST(SwoopMotion, WandersRepeatFromTheirSeedAndStayInRange) {
  const SwoopWander a = SwoopWander::seeded(376847, 2);
  const SwoopWander b = SwoopWander::seeded(376847, 2);
  const SwoopWander other = SwoopWander::seeded(376847, 3);
  EXPECT_EQ(a.frequencies, b.frequencies);
  EXPECT_EQ(a.phases, b.phases);
  EXPECT_NE(a.frequencies, other.frequencies);
  for (std::size_t j = 0; j < 6; ++j) {
    EXPECT_GE(a.frequencies[j], 0.26f);
    EXPECT_LE(a.frequencies[j], 1.05f);
    EXPECT_GE(a.phases[j], 0.0f);
    EXPECT_LE(a.phases[j], 6.2832f);
  }
}

// Five points give four spans, so t = k/4 for k = 0 to 4 lands on point k. The values 0, 0.25,
// 0.5, 0.75 and 1 hit the five points in turn, and the curve reaches its end points rather than
// stopping short of them.
TEST(SwoopMotion, TheOpenSplinePassesThroughItsPoints) {
  const SwoopPoints points = {{{0, 0}, {1, 2}, {3, -1}, {4, 4}, {-2, 1}}};
  for (std::size_t k = 0; k < 5; ++k) {
    const std::array<float, 2> at = catmullRomOpen(points, static_cast<float>(k) / 4);
    EXPECT_NEAR(at[0], points[k][0], 1e-5f) << k;
    EXPECT_NEAR(at[1], points[k][1], 1e-5f) << k;
  }
  EXPECT_EQ(catmullRomOpen(points, 2.0f), catmullRomOpen(points, 1.0f)) << "t is clamped";
}

TEST(SwoopMotion, TheStagesCloseKnotFreezeAndUntie) {
  SwoopShape shape;
  shape.advance(0, 0.9f);
  EXPECT_EQ(shape.timer, 9.0) << "a frame of dt 0 changes nothing";
  shape.advance(9.0, 0.9f);
  EXPECT_EQ(shape.stage, 1) << "b ≥ 0.5: tying";
  EXPECT_EQ(shape.timer, 4.5);
  // 2.25 s is half of stage 1's 4.5 s. By then closed has reached 1 while knotted has yet to rise,
  // so the closing is done before any folding starts.
  shape.advance(2.25, 0.9f);
  EXPECT_NEAR(shape.closed, 1.0f, 1e-6f) << "halfway the curve has closed";
  EXPECT_NEAR(shape.knotted, 0.0f, 1e-6f) << "and begins to fold";
  shape.advance(2.25, 0.5f);
  EXPECT_EQ(shape.stage, 2);
  // Stage 2's time grows with b: 20 + 9 × 0.5 = 24.5 s, which the next call spends exactly.
  EXPECT_EQ(shape.timer, 20 + 9 * 0.5);
  shape.advance(24.5, 0.1f);
  EXPECT_EQ(shape.stage, 4) << "b < 0.5: the knot freezes into a surface";
  // Ending stage 2 with b = 0.1 picks stage 4, and 1.1 s in, the surface is half faded in.
  shape.advance(1.1, 0.1f);
  EXPECT_NEAR(shape.surface, 0.5f, 1e-5f) << "fading in over 2.2 s";
  // 11.3 s in stage 4 (1.1 + 10.2) ends it into stage 3, which drops the surface back to 0. Stage
  // 3's 4.5 s then return to stage 0 with the knot count at 3.
  shape.advance(10.2, 0.1f);
  EXPECT_EQ(shape.stage, 3);
  EXPECT_EQ(shape.surface, 0.0f);
  shape.advance(4.5, 0.8f);
  EXPECT_EQ(shape.stage, 0);
  EXPECT_EQ(shape.knot, 3);
  // Stage 0's timer is 9 + 9b, built from the float b widened to double. The expected value widens
  // 0.8f the same way so that the comparison can be exact, at about 16.2 s.
  EXPECT_EQ(shape.timer, 9 + 9 * static_cast<double>(0.8f));

  struct Forced {
    std::int32_t stage;
    bool bowl;
    float closed, knotted, surface;
  };
  // Forcing a stage pins it whatever b is. The timer parks at 1e9, and closed, knotted and surface
  // jump at once to that stage's full values. The exception is the bowl under stage 4, which
  // leaves closed and knotted at 0 and shows only the surface.
  for (const Forced& f : {Forced{0, false, 0, 0, 0}, Forced{2, false, 1, 1, 0}, Forced{4, false, 1, 1, 1},
                          Forced{4, true, 0, 0, 1}}) {
    SwoopShape forced;
    forced.forced = f.stage;
    forced.bowl = f.bowl;
    forced.advance(1.0 / 60, 0.3f);
    EXPECT_EQ(forced.stage, f.stage);
    EXPECT_EQ(forced.timer, 1e9);
    EXPECT_EQ(forced.closed, f.closed);
    EXPECT_EQ(forced.knotted, f.knotted);
    EXPECT_EQ(forced.surface, f.surface);
  }
}

// A history of `count` copies of a diagonal line.
struct Fixture {
  // Owns the point storage. The history returned below points into it, so the fixture must outlive
  // any use of that history.
  std::array<SwoopCurve, kSwoopHistory> curves{};

  // Each curve keeps its x values in the first kSwoopCurvePoints floats and its y values after
  // them. Both are set to i/127, so every curve runs along the diagonal x = y starting from 0.
  SwoopHistory history(std::int32_t count) {
    for (SwoopCurve& curve : curves) {
      for (std::size_t i = 0; i < kSwoopCurvePoints; ++i) {
        curve[i] = static_cast<float>(i) / 127;
        curve[kSwoopCurvePoints + i] = static_cast<float>(i) / 127;
      }
    }
    return {&curves, 5, count};
  }
};

// The ribbon's half width is the length of its offset vector.
float halfWidth(const SwoopRibbonVertex& vertex) { return std::hypot(vertex.offsetX, vertex.offsetY); }

TEST(SwoopMeshes, RibbonsFadeWithTheirAge) {
  Fixture fixture;
  std::vector<SwoopRibbonVertex> ribbons;
  buildSwoopRibbons(fixture.history(1), 0, ribbons);
  // 127 segments, each drawn as two triangles of 6 vertices.
  ASSERT_EQ(ribbons.size(), 127u * 6);
  EXPECT_NEAR(halfWidth(ribbons[0]), 0.0075f, 1e-6f);
  EXPECT_EQ(ribbons[0].alpha, 1.0f);
  const std::array<float, 3> first = swoopColour(0);
  EXPECT_NEAR(ribbons[0].red, 2.5f * first[0], 1e-5f) << "brightness 1 + 1.5";
  EXPECT_EQ(ribbons[0].side, 1.0f);
  EXPECT_EQ(ribbons[2].side, -1.0f);
  // The diagonal's direction is (1, 1)/√2, and a quarter turn gives (−1, 1)/√2. Scaling by the
  // half width 0.0075 gives an x offset of −0.0075/√2 ≈ −0.0053.
  EXPECT_NEAR(ribbons[0].offsetX, -0.0075f / std::sqrt(2.0f), 1e-6f) << "a quarter turn from the direction";

  buildSwoopRibbons(fixture.history(64), 0, ribbons);
  // 48006 = 63 × 762. Of the 64 curves, 63 are drawn, laid out oldest first, so vertex 0 belongs
  // to the curve at age 62.
  ASSERT_EQ(ribbons.size(), 48006u) << "the 64th curve has fade 0 and is not drawn";
  EXPECT_NEAR(halfWidth(ribbons[0]), 0.0045008f, 1e-7f) << "the oldest drawn, k = 62";
  EXPECT_NEAR(ribbons[0].alpha, 0.00025195f, 1e-7f);
  EXPECT_EQ(ribbons.back().alpha, 1.0f) << "the newest drawn last";

  std::array<SwoopCurve, kSwoopHistory> still{};
  // All points sit at the origin, giving zero-length directions, yet every offset must still come
  // out finite.
  buildSwoopRibbons({&still, 0, 1}, 0, ribbons);
  EXPECT_EQ(ribbons[0].offsetY, 0.0075f) << "coinciding points keep the normal (0, 1)";
  for (const SwoopRibbonVertex& vertex : ribbons) EXPECT_TRUE(std::isfinite(vertex.offsetX));
}

TEST(SwoopMeshes, TheSurfaceSweepsItsWeightOfATurn) {
  Fixture fixture;
  fixture.history(1);
  const SwoopCurve& curve = fixture.curves[0];
  std::vector<SwoopSurfaceVertex> surface;
  struct Case {
    float weight;
    std::size_t segments;
  };
  // The sweep takes weight × 96 segments: 96, 48, and 0.02 × 96 ≈ 1.9, which becomes 2. Each
  // segment adds 127 quads of 6 vertices, and 72 more vertices follow the sweep.
  for (const Case& c : {Case{1, 96}, Case{0.5f, 48}, Case{0.02f, 2}}) {
    buildSwoopSurface(curve, c.weight, 0.3, {0, 1, 0}, 0, {}, surface);
    EXPECT_EQ(surface.size(), 127u * c.segments * 6 + 72) << c.weight;
  }
  // A weight of 0 draws nothing at all, not even the 72 vertices after the sweep.
  buildSwoopSurface(curve, 0, 0, {0, 1, 0}, 0, {}, surface);
  EXPECT_TRUE(surface.empty());

  SwoopTeapotFlight flight;
  flight.clock = 0;
  buildSwoopSurface(curve, 1, 0, {0, 0, 0}, 0, flight, surface);
  // The 2976 added vertices match the teapot's 2976 indices, one vertex per index, appended after
  // the sweep and its 72.
  ASSERT_EQ(surface.size(), 127u * 96 * 6 + 72 + 2976) << "the teapot flies";
  EXPECT_NEAR(surface.back().position[2], -6.5f, 0.55f) << "from deep behind";
  EXPECT_EQ(surface.back().colour, (std::array<float, 3>{0.86f, 0.83f, 0.78f}));
  // Unturned (a zero axis counts as y, spin 0): the revolved point 0 at angle 0 lies at (x, y, 0) of the curve
  // smoothed.
  EXPECT_NEAR(surface[0].position[0], 0.25f / 127, 1e-6f);
  EXPECT_NEAR(surface[0].position[2], 0.0f, 1e-6f);
  // The first vertex after the sweep's 127 × 96 × 6 opens the 72-vertex block, whose normal is
  // zero and whose colour is red.
  const SwoopSurfaceVertex& tripod = surface[127 * 96 * 6];
  EXPECT_EQ(tripod.normal, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(tripod.colour, (std::array<float, 3>{1.0f, 0.1f, 0.1f}));
}

TEST(SwoopMeshes, ThePaletteMixesFromGreenTowardsEachHuesCusp) {
  const auto& palette = swoopPalette();
  EXPECT_GT(palette[0][0], palette[0][1]) << "hue 0: a red, most of the way from the base green";
  EXPECT_GT(palette[0][0], 0.5f);
  EXPECT_GT(palette[0][1], 0.01f) << "a little of the green stays";
  EXPECT_EQ(swoopColour(1.25), palette[128]);
  EXPECT_EQ(swoopColour(-0.001), palette[511]);
}

TEST(TeapotMesh, HasItsCountsUnitNormalsExtentsAndFirstTriangles) {
  const auto vertices = teapotVertices();
  const auto indices = teapotIndices();
  // 2976 indices make 992 triangles over 792 vertices.
  ASSERT_EQ(vertices.size(), 792u);
  ASSERT_EQ(indices.size(), 2976u);
  std::array<float, 3> low{1, 1, 1}, high{-1, -1, -1};
  for (const TeapotVertex& v : vertices) {
    EXPECT_NEAR(std::hypot(v.normal[0], v.normal[1], v.normal[2]), 1.0f, 1e-4f);
    for (std::size_t k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], v.position[k]);
      high[k] = std::max(high[k], v.position[k]);
    }
  }
  // The teapot spans x from −0.5 to 0.5, a width of 1, and is symmetric about 0 in y and z too.
  EXPECT_NEAR(low[0], -0.5f, 1e-4f);
  EXPECT_NEAR(high[0], 0.5f, 1e-4f);
  EXPECT_NEAR(low[1], -0.245f, 1e-3f);
  EXPECT_NEAR(high[1], 0.245f, 1e-3f);
  EXPECT_NEAR(low[2], -0.311f, 1e-3f);
  EXPECT_NEAR(high[2], 0.311f, 1e-3f);
  // The first two quads each split into two triangles, 0-1-2 with 2-3-0, then 3-2-4 with 4-5-3.
  // The second quad shares edge 2-3 with the first.
  const std::vector<std::uint16_t> first = {0, 1, 2, 2, 3, 0, 3, 2, 4, 4, 5, 3};
  EXPECT_EQ(std::vector<std::uint16_t>(indices.begin(), indices.begin() + 12), first);
  // Marks each vertex some index reaches, after checking that the index is in range, so an unused
  // vertex would lower the count below.
  std::vector<bool> used(vertices.size());
  for (std::uint16_t index : indices) {
    ASSERT_LT(index, vertices.size());
    used[index] = true;
  }
  EXPECT_EQ(std::count(used.begin(), used.end(), true), 792) << "every vertex in use";
}

}  // namespace
}  // namespace lum
