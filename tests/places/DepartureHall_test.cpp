// The station hall: built twice it is the same to the byte, moving it empties the source, its pieces stand
// where they should (the newspaper's corner, the shell's bounds), its mirror planes merge by axis and offset
// with their facings, drop the small ones and come largest first, and its triangle tree stays within depth.
#include <gtest/gtest.h>

#include <cstring>

#include "places/common/TriangleTree.h"
#include "places/vol5/DepartureHall.h"
#include "places/vol5/DepartureShapes.h"

namespace lum {
namespace {

TEST(DepartureHallTest, TheHallIsBuiltAlikeAndHandedOverWhole) {
  DepartureHall first = DepartureHall::build();
  const DepartureHall second = DepartureHall::build();
  for (int m = 0; m < DepartureHall::kMaterials; ++m) {
    ASSERT_EQ(first.meshes[m].vertices.size(), second.meshes[m].vertices.size()) << m;
    if (first.meshes[m].vertices.empty()) continue;
    EXPECT_EQ(std::memcmp(first.meshes[m].vertices.data(), second.meshes[m].vertices.data(),
                          first.meshes[m].vertices.size() * sizeof(RayVertex)),
              0);
    EXPECT_EQ(first.meshes[m].indices, second.meshes[m].indices);
  }
  const RayVertex& corner = first.meshes[20].vertices[0];
  EXPECT_NEAR(corner.position[0], 2.93f, 1e-4f);
  EXPECT_NEAR(corner.position[1], 0.74f, 1e-4f);
  EXPECT_NEAR(corner.position[2], 59.1791f, 1e-4f);
  EXPECT_LT(corner.normal[2], 0) << "the paper faces the hall";

  TriangleTree::Bounds bounds;
  for (const TriangleMesh& mesh : first.meshes) {
    for (const RayVertex& vertex : mesh.vertices) bounds.grow(vertex.position, vertex.position);
  }
  EXPECT_EQ(bounds.least, (std::array<float, 3>{-14.3f, -0.3f, -0.3f}));
  EXPECT_EQ(bounds.most, (std::array<float, 3>{14.3f, 22.3f, 60.3f}));

  const std::size_t triangles = first.triangles();
  DepartureHall moved;
  moved = std::move(first);
  EXPECT_EQ(moved.triangles(), triangles);
  EXPECT_EQ(first.triangles(), 0u);
  for (const TriangleMesh& mesh : first.meshes) EXPECT_TRUE(mesh.vertices.empty());

  std::vector<TriangleTree::MeshEntry> entries;
  for (std::uint32_t m = 0; m < DepartureHall::kMaterials; ++m) entries.push_back({&moved.meshes[m], m, 0});
  const TriangleTree tree = TriangleTree::build(entries);
  EXPECT_EQ(tree.triangles.size() + tree.skipped, triangles);
  EXPECT_LE(tree.depth, TriangleTree::kDeepest);
  EXPECT_GT(tree.nodes.size(), tree.triangles.size() / 8);
}

TEST(DepartureHallTest, PlanesMergeByAxisAndOffsetAndComeLargestFirst) {
  DepartureHall hall;
  // Two floor quads on one plane facing up, one underneath facing down, a wall, and a small shelf.
  DepartureShapes::addQuad(hall.meshes[0], {0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}, {0, 1, 0});
  DepartureShapes::addQuad(hall.meshes[0], {2, 0.0002f, 0}, {2, 0.0002f, 2}, {4, 0.0002f, 2}, {4, 0.0002f, 0}, {0, 1, 0});
  DepartureShapes::addQuad(hall.meshes[6], {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, -1, 0});
  DepartureShapes::addQuad(hall.meshes[1], {5, 0, 0}, {5, 3, 0}, {5, 3, 3}, {5, 0, 3}, {-1, 0, 0});
  DepartureShapes::addQuad(hall.meshes[2], {0, 1, 0}, {0, 1, 0.5f}, {0.5f, 1, 0.5f}, {0.5f, 1, 0}, {0, 1, 0});
  DepartureShapes::addQuad(hall.meshes[3], {0, 2, 0}, {0, 2, 9}, {9, 2, 9}, {9, 2, 0}, {0, 1, 0});  // not a mirror
  const std::vector<MirrorPlane> planes = findPlanes(hall, 0.5);
  ASSERT_EQ(planes.size(), 2u);
  EXPECT_EQ(planes[0].axis, 1);
  EXPECT_FLOAT_EQ(planes[0].offset, 0.0f);
  EXPECT_EQ(planes[0].facing, 3);
  EXPECT_DOUBLE_EQ(planes[0].area, 9.0);
  EXPECT_EQ(planes[0].most, (std::array<float, 3>{4, 0.0002f, 2}));
  EXPECT_EQ(planes[1].axis, 0);
  EXPECT_FLOAT_EQ(planes[1].offset, 5.0f);
  EXPECT_EQ(planes[1].facing, 2);

  const std::vector<MirrorPlane> whole = findPlanes(DepartureHall::build(), 0.5);
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(whole[0].axis, 1) << "the floor is the largest";
  EXPECT_EQ(whole[0].facing & 1, 1);
  for (std::size_t i = 1; i < whole.size(); ++i) EXPECT_GE(whole[i - 1].area, whole[i].area);
}

TEST(DepartureHallTest, AMirroredSphereIsSeenThroughItsPlaneAndBoxedOnTheScreen) {
  MirrorPlane floor{1, 0, 1, 1680, {-14, 0, 0}, {14, 0, 60}};
  struct Case {
    std::array<float, 3> eye, centre;
    int facing;
    bool seen;
  };
  const Case cases[] = {
      {{0, 5, 0}, {0, 1, 10}, 1, true},
      {{0, -1, 0}, {0, 1, 10}, 1, false},     // the eye under a plane that faces up
      {{0, -1, 0}, {0, -2, 10}, 2, true},     // seen from below when the plane faces down
      {{0, 5, 0}, {0, -1, 10}, 1, false},     // wholly behind the plane
      {{0, 5, 0}, {0, -0.4f, 10}, 1, true},   // partly behind it
      {{0, 5, 0}, {0, 1, 200}, 1, false},     // its image falls past the rectangle
      {{14.3f, 5, 0}, {14.3f, 1, 10}, 1, true},   // just past the side, within the radius
      {{14.6f, 5, 0}, {14.6f, 1, 10}, 1, false},  // further past it
  };
  for (const Case& test : cases) {
    floor.facing = test.facing;
    EXPECT_EQ(floor.seesSphere(test.eye, test.centre, 0.5f), test.seen) << test.centre[1] << " " << test.centre[2];
  }

  const ScreenBox ahead = mirroredScreenBox({0, 0, 0}, {0, 0, -1}, 1, 1, 100, 100, {0, 0, -10}, 1);
  EXPECT_TRUE(ahead.usable);
  EXPECT_EQ(ahead.pixels, (std::array<std::int32_t, 4>{44, 44, 57, 57}));
  const ScreenBox above = mirroredScreenBox({0, 0, 0}, {0, 0, -1}, 1, 1, 100, 100, {0, 5, -10}, 1);
  EXPECT_LT(above.pixels[3], 50) << "up on the screen is up in the hall";
  EXPECT_FALSE(mirroredScreenBox({0, 0, 0}, {0, 0, -1}, 1, 1, 100, 100, {0, 0, 10}, 1).usable) << "behind the eye";
  EXPECT_FALSE(mirroredScreenBox({0, 0, 0}, {0, 0, -1}, 1, 1, 100, 100, {50, 0, -10}, 1).usable) << "off the screen";
}

}  // namespace
}  // namespace lum
