// The shared arithmetic of the places: noise, views, projections and the ripple table, against worked values.
#include <gtest/gtest.h>
#include <immintrin.h>

#include <cmath>
#include <numbers>

#include "places/common/Camera.h"
#include "places/common/PerlinNoise.h"
#include "places/common/RippleTable.h"

namespace lum {
namespace {

float fromHalf(std::uint16_t half) { return _cvtsh_ss(half); }

TEST(PerlinNoise, IsZeroOnTheLattice) {
  for (double x : {-3.0, 0.0, 1.0, 17.0, 255.0, 1000.0}) {
    for (double y : {-1.0, 0.0, 5.0}) {
      for (double z : {-7.0, 0.0, 2.0}) EXPECT_EQ(perlinNoise(x, y, z), 0.0) << x << " " << y << " " << z;
    }
  }
}

TEST(PerlinNoise, RepeatsEvery256UnitsAlongEachAxis) {
  // Fractions that survive the addition exactly, so that the comparison can be exact.
  const double points[][3] = {{0.375, 0.625, 0.125}, {12.25, -3.5, 7.75}, {-0.5, 0.25, 100.125}};
  for (const auto& q : points) {
    const double base = perlinNoise(q[0], q[1], q[2]);
    EXPECT_NE(base, 0.0);
    EXPECT_EQ(perlinNoise(q[0] + 256, q[1], q[2]), base);
    EXPECT_EQ(perlinNoise(q[0], q[1] + 256, q[2]), base);
    EXPECT_EQ(perlinNoise(q[0], q[1], q[2] + 256), base);
  }
}

TEST(PerlinNoise, NegativeCoordinatesReadTheFlooredCell) {
  // −0.5 lies in cell 255 at fraction 0.5, the same place as 255.5; truncation would read cell 0.
  EXPECT_DOUBLE_EQ(perlinNoise(-0.5, 0.25, 0.25), perlinNoise(255.5, 0.25, 0.25));
  EXPECT_NE(perlinNoise(-0.5, 0.25, 0.25), perlinNoise(0.5, 0.25, 0.25));
}

TEST(PerlinNoise, MatchesTheReferenceAtKnownPoints) {
  // The reference improved noise at (3.14, 42, 7) is 0.13691995878400012.
  EXPECT_NEAR(perlinNoise(3.14, 42, 7), 0.13691995878400012, 1e-12);
  for (double x = -5; x < 5; x += 0.37) EXPECT_LE(std::fabs(perlinNoise(x, x * 0.5, 1.3 - x)), 1.0);
}

void expectMatrix(const Matrix4& m, const float (&expected)[16]) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[static_cast<std::size_t>(i)], expected[i], 1e-6f) << "index " << i;
}

TEST(LookAt, CasesAndFallbacks) {
  struct Case {
    const char* name;
    float eye[3], target[3], up[3];
    float expected[16];
  };
  const Case cases[] = {
      {"eye on target", {1, 2, 3}, {1, 2, 3}, {0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"down the z axis", {0, 0, 5}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}},
      // Looking straight down with up parallel: the fallback up (0, 0, 1).
      {"straight down", {0, 5, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, -5, 1}},
      // Horizontal view with no up at all: the fallback up (0, 1, 0).
      {"no up", {0, 0, 5}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectMatrix(lookAt(c.eye, c.target, c.up), c.expected);
  }
}

// Depth of a point after projection, as the rasterizer sees it.
float projectedDepth(const Matrix4& m, const float p[3]) {
  float clip[4];
  for (int r = 0; r < 4; ++r) clip[r] = m.at(r, 0) * p[0] + m.at(r, 1) * p[1] + m.at(r, 2) * p[2] + m.at(r, 3);
  return clip[2] / clip[3];
}

TEST(Camera, MapsNearToZeroAndFarToOne) {
  Camera camera;
  const float eye[3] = {1, 2, 3}, target[3] = {1, 2, -7};
  std::copy(eye, eye + 3, camera.eye);
  std::copy(target, target + 3, camera.target);
  camera.fov = std::numbers::pi_v<float> / 2;
  camera.nearDistance = 0.05f;
  camera.farDistance = 200;
  const Matrix4 m = camera.viewProjection(1);
  EXPECT_NEAR(m.at(0, 0), 1.0f, 1e-6f);  // g = 1 for a quarter turn at aspect 1
  EXPECT_NEAR(m.at(1, 1), 1.0f, 1e-6f);
  const float atNear[3] = {1, 2, 3 - 0.05f}, atFar[3] = {1, 2, 3 - 200.0f};
  EXPECT_NEAR(projectedDepth(m, atNear), 0.0f, 1e-4f);
  EXPECT_NEAR(projectedDepth(m, atFar), 1.0f, 1e-4f);
  EXPECT_NEAR(camera.viewProjection(2).at(0, 0), 0.5f, 1e-6f);
}

TEST(RippleTable, ShapeAndWorkedTexels) {
  const RippleKernelTable table = rippleTable();
  ASSERT_EQ(table.width, 256u);
  ASSERT_EQ(table.height, 512u);
  ASSERT_EQ(table.halves.size() * sizeof(std::uint16_t), 1048576u);
  const auto texel = [&](std::size_t row, std::size_t column, std::size_t channel) {
    return fromHalf(table.halves[(row * 256 + column) * 4 + channel]);
  };
  EXPECT_NEAR(texel(0, 128, 0), 0.9926f, 1e-3f);
  EXPECT_NEAR(texel(0, 128, 1), 0.7356f, 1e-3f);
  EXPECT_NEAR(texel(0, 128, 2), 0.9966f, 1e-3f);
  for (std::size_t channel = 0; channel < 3; ++channel) EXPECT_LT(std::fabs(texel(511, 0, channel)), 0.00004f);
  for (std::size_t i = 3; i < table.halves.size(); i += 4) ASSERT_EQ(table.halves[i], 0u) << "texel " << i / 4;
}

}  // namespace
}  // namespace lum
