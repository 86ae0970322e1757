// The valley's balloon meshes: how many vertices each has, which parts they carry, the envelope's size and
// outward normals, the cow's ellipsoids, and the square section of a tube whatever its direction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "places/vol4/ValleyBalloonMeshes.h"

namespace lum {
namespace {

double length(float x, float y, float z) { return std::hypot(double(x), double(y), double(z)); }

TEST(ValleyBalloonMeshes, VertexCountsAndParts) {
  struct Case {
    const char* name;
    std::vector<BalloonVertex> mesh;
    std::size_t vertices;
  };
  const Case cases[] = {{"plain", plainBalloon(kBalloonSize), 3348}, {"cow", cowBalloon(kBalloonSize), 10068}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.mesh.size(), c.vertices);
    for (const BalloonVertex& v : c.mesh) {
      ASSERT_EQ(v.part, std::floor(v.part));
      ASSERT_GE(v.part, 0.0f);
      ASSERT_LE(v.part, 8.0f);
      const bool turns = v.part == 0 || v.part == 5 || v.part == 6;
      if (!turns) {
        ASSERT_EQ(v.around, 0.0f) << "part " << v.part;
      }
      ASSERT_GE(v.around, 0.0f);
      ASSERT_LE(v.around, 1.0f);
      ASSERT_NEAR(length(v.nx, v.ny, v.nz), 1.0, 1e-5) << "part " << v.part;
    }
  }
  // The rig is the same under both, and last.
  const std::vector<BalloonVertex> plain = plainBalloon(kBalloonSize), cow = cowBalloon(kBalloonSize);
  for (std::size_t i = 1; i <= 468; ++i) {
    EXPECT_EQ(plain[plain.size() - i].y, cow[cow.size() - i].y);
    EXPECT_EQ(plain[plain.size() - i].part, cow[cow.size() - i].part);
  }
  EXPECT_EQ(std::count_if(cow.begin(), cow.end(), [](const BalloonVertex& v) { return v.part == 6; }), 960);
}

TEST(ValleyBalloonMeshes, TheEnvelopeIsNineAcrossWithItsBasketBelow) {
  const std::vector<BalloonVertex> mesh = plainBalloon(kBalloonSize);
  double widest = 0, top = -1e9, bottom = 1e9;
  for (const BalloonVertex& v : mesh) {
    bottom = std::min(bottom, double(v.y));
    if (v.part != 0) continue;
    widest = std::max(widest, std::hypot(double(v.x), double(v.z)));
    top = std::max(top, double(v.y));
  }
  EXPECT_NEAR(widest, 9.0, 0.05);
  EXPECT_NEAR(top, 8.28, 0.01);
  EXPECT_NEAR(bottom, -18.855, 0.001) << "the basket's floor";
  // The first ring starts at the pole: its triangles are degenerate in width and stay in the mesh.
  EXPECT_EQ(mesh[0].x, 0.0f);
  EXPECT_NEAR(mesh[0].y, 8.28, 1e-4);
  // The mouth: radius 0.18 at height -1.68, in units of the size.
  const auto mouth = std::find_if(mesh.begin(), mesh.end(), [](const BalloonVertex& v) {
    return v.part == 0 && std::abs(v.y + 1.68f * 9) < 0.01f;
  });
  ASSERT_NE(mouth, mesh.end());
  EXPECT_NEAR(std::hypot(mouth->x, mouth->z), 0.18 * 9, 1e-3);
}

TEST(ValleyBalloonMeshes, EnvelopeNormalsPointOutward) {
  const std::vector<BalloonVertex> mesh = plainBalloon(kBalloonSize);
  for (const BalloonVertex& v : mesh) {
    if (v.part != 0) continue;
    const double across = std::hypot(double(v.x), double(v.z));
    if (across < 0.5) {
      EXPECT_GT(v.ny, 0.9f) << "near the pole the normal points up";
    } else {
      EXPECT_GT((v.x * v.nx + v.z * v.nz) / across, 0.1) << v.y;
    }
  }
}

TEST(ValleyBalloonMeshes, AnEllipsoidsNormalsFollowItsRadii) {
  std::vector<BalloonVertex> vertices;
  addEllipsoid(vertices, {1, 2, 3}, {2, 1, 0.5f}, BalloonPart::cow, 16, 10);
  ASSERT_EQ(vertices.size(), 960u);
  for (const BalloonVertex& v : vertices) {
    const double x = (v.x - 1) / 2, y = v.y - 2, z = (v.z - 3) / 0.5;
    ASSERT_NEAR(x * x + y * y + z * z, 1.0, 1e-5);
    // The gradient of the ellipsoid's equation, x / a^2 and so on, is parallel to the normal.
    const double gx = x / 2, gy = y, gz = z / 0.5, g = std::hypot(gx, gy, gz);
    EXPECT_NEAR(gx / g, v.nx, 1e-4);
    EXPECT_NEAR(gz / g, v.nz, 1e-4);
  }
}

TEST(ValleyBalloonMeshes, ATubeHasASquareSectionInEveryDirection) {
  struct Case {
    BalloonPoint from, to;
  };
  const Case cases[] = {{{0, 0, 0}, {0, 5, 0}}, {{0, 0, 0}, {0, -5, 0.1f}}, {{1, 1, 1}, {4, 1, 1}},
                        {{0, 0, 0}, {1, 1, 1}}};
  for (const Case& c : cases) {
    std::vector<BalloonVertex> vertices;
    addTube(vertices, c.from, c.to, 0.5f, BalloonPart::rigging);
    ASSERT_EQ(vertices.size(), 24u);
    for (const BalloonVertex& v : vertices) {
      ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.nx));
      // Every corner lies at the half width from its end.
      const BalloonPoint& end = std::hypot(v.x - c.from[0], v.y - c.from[1], v.z - c.from[2]) < 0.51f ? c.from : c.to;
      EXPECT_NEAR(length(v.x - end[0], v.y - end[1], v.z - end[2]), 0.5, 1e-5);
      EXPECT_NEAR(length(v.nx, v.ny, v.nz), 1.0, 1e-5);
    }
    // Neighbouring corners of the section are at right angles: its sides are sqrt(2) half widths long.
    EXPECT_NEAR(length(vertices[0].x - vertices[1].x, vertices[0].y - vertices[1].y, vertices[0].z - vertices[1].z),
                0.5 * std::sqrt(2.0), 1e-5);
  }
  // A tube of no length has no direction to build a section round; it still yields no numbers that are not finite.
  std::vector<BalloonVertex> point;
  addTube(point, {2, 2, 2}, {2, 2, 2}, 0.5f, BalloonPart::rigging);
  for (const BalloonVertex& v : point) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.nx));
}

TEST(ValleyBalloonMeshes, ABoxHasSixFacesAlongItsAxes) {
  std::vector<BalloonVertex> vertices;
  addBox(vertices, {1, 2, 3}, {0.5f, 1, 2}, BalloonPart::basket);
  ASSERT_EQ(vertices.size(), 36u);
  for (const BalloonVertex& v : vertices) {
    EXPECT_NEAR(std::abs(v.x - 1), 0.5, 1e-6);
    EXPECT_NEAR(std::abs(v.y - 2), 1, 1e-6);
    EXPECT_NEAR(std::abs(v.z - 3), 2, 1e-6);
    EXPECT_EQ(std::abs(v.nx) + std::abs(v.ny) + std::abs(v.nz), 1.0f);
    // The face a vertex belongs to is the one its normal names.
    EXPECT_NEAR(v.nx * (v.x - 1) + v.ny * (v.y - 2) + v.nz * (v.z - 3),
                std::abs(v.nx) * 0.5 + std::abs(v.ny) * 1 + std::abs(v.nz) * 2, 1e-6);
  }
}

}  // namespace
}  // namespace lum
