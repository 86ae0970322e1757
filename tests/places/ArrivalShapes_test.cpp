// The 1906 arrival's twelve shapes: their exact sizes and parts, the rows and flags create uploads, and the
// flattened trees the GPU walks without a stack.
#include "places/vol5/ArrivalShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "places/vol5/ArrivalShapeGatherer.h"

namespace lum {
namespace {

// A gatherer with the tree, rows and lists it fills.
struct Gathering {
  // Members are built in declaration order, so the tree, rows, total, success flag and lists all
  // exist before gatherer is constructed from them.
  ArrivalTree tree;
  ArrivalShapeGatherer::Rows rows{};
  std::uint64_t total = 0;
  bool success = true;
  ArrivalShapeLists lists;
  ArrivalShapeGatherer gatherer{tree, rows, total, success, lists};
};

struct Gathered : Gathering {
  std::vector<int> numbers;

  // Adds all kCount shapes in number order, keeping the index add returns for each.
  Gathered() {
    for (std::uint32_t k = 0; k < ArrivalShapes::kCount; ++k) numbers.push_back(gatherer.add(ArrivalShapes::make(k)));
  }
};

// Gathered once and shared by every test that reads it.
const Gathered& gathered() {
  static const Gathered shapes;
  return shapes;
}

// A vertex's part is its u coordinate halved and truncated, so parts step by 2 in u.
std::set<int> partsOf(const TriangleMesh& mesh) {
  std::set<int> parts;
  for (const RayVertex& v : mesh.vertices) parts.insert(int(v.u / 2));
  return parts;
}

// Rows follow creation order: each shape's first vertex and first index are running sums over the
// shapes before it, reaching 7119 vertices and 10940 triangles, with one flag per triangle and one
// tree record per shape.
TEST(ArrivalShapes, EachShapeHasItsSizeAndPartsAndTheRowsFollowTheCreateOrder) {
  struct Case {
    std::uint32_t number;
    std::size_t vertices, triangles;
    std::set<int> parts;
  };
  const Case cases[] = {
      {ArrivalShapes::kMan, 971, 1456, {0, 1, 2, 3, 4}},
      {ArrivalShapes::kWoman, 526, 840, {0, 1, 3}},
      {ArrivalShapes::kUpperArm, 255, 420, {0}},
      {ArrivalShapes::kForearm, 307, 492, {0, 1}},
      {ArrivalShapes::kHand, 728, 1056, {0}},
      {ArrivalShapes::kHair, 542, 628, {0}},
      {ArrivalShapes::kHead0, 819, 1376, {0, 2}},
      {ArrivalShapes::kHead1, 936, 1544, {0, 1, 2}},
      {ArrivalShapes::kHead2, 819, 1376, {0, 2}},
      {ArrivalShapes::kCap, 416, 600, {0, 2}},
      {ArrivalShapes::kCurledBrim, 400, 576, {0, 1, 2}},
      {ArrivalShapes::kWideBrim, 400, 576, {0, 1, 2}},
  };
  const Gathered& all = gathered();
  ASSERT_TRUE(all.success);
  std::uint32_t firstVertex = 0, firstIndex = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const TriangleMesh mesh = ArrivalShapes::make(c.number);
    EXPECT_EQ(mesh.vertices.size(), c.vertices);
    EXPECT_EQ(mesh.indices.size(), 3 * c.triangles);
    EXPECT_EQ(partsOf(mesh), c.parts);
    EXPECT_EQ(all.numbers[c.number], int(c.number));
    const ArrivalShapeRow& row = all.rows[c.number];
    EXPECT_EQ(row.firstVertex, firstVertex);
    EXPECT_EQ(row.firstIndex, firstIndex);
    EXPECT_EQ(row.triangles, c.triangles);
    firstVertex += std::uint32_t(c.vertices);
    firstIndex += std::uint32_t(3 * c.triangles);
  }
  EXPECT_EQ(all.lists.vertices.size(), 7119u);
  EXPECT_EQ(all.lists.indices.size(), 3u * 10940u);
  EXPECT_EQ(all.lists.flags.size(), 10940u);
  EXPECT_EQ(all.total, 10940u);
  EXPECT_EQ(all.tree.records.size(), 12u);
}

// Starts inverted at ±1e9 so that the first vertex sets both corners.
struct Box {
  std::array<float, 3> least{1e9f, 1e9f, 1e9f}, most{-1e9f, -1e9f, -1e9f};
};

Box boxOf(const TriangleMesh& mesh) {
  Box box;
  for (const RayVertex& v : mesh.vertices) {
    for (int k = 0; k < 3; ++k) {
      box.least[k] = std::min(box.least[k], v.position[k]);
      box.most[k] = std::max(box.most[k], v.position[k]);
    }
  }
  return box;
}

// The coarse shapes a processor draws are the same shapes in fewer triangles: every part kept (the colours ride
// on them), the extent within a few millimetres, and the whole set still gathered into trees.
TEST(ArrivalShapes, CoarseShapesKeepTheirPartsAndExtentInFewerTriangles) {
  // Coarse triangle counts: the upper arm and forearm keep theirs, while the hair falls from 628
  // to 157.
  struct Case {
    std::uint32_t number;
    std::size_t triangles;
  };
  const Case cases[] = {
      {ArrivalShapes::kMan, 672},       {ArrivalShapes::kWoman, 424},      {ArrivalShapes::kUpperArm, 420},
      {ArrivalShapes::kForearm, 492},   {ArrivalShapes::kHand, 384},       {ArrivalShapes::kHair, 157},
      {ArrivalShapes::kHead0, 384},     {ArrivalShapes::kHead1, 432},      {ArrivalShapes::kHead2, 384},
      {ArrivalShapes::kCap, 288},       {ArrivalShapes::kCurledBrim, 288}, {ArrivalShapes::kWideBrim, 288},
  };
  const ArrivalShapes::Fineness coarse{true};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const TriangleMesh own = ArrivalShapes::make(c.number), fewer = ArrivalShapes::make(c.number, coarse);
    EXPECT_EQ(fewer.indices.size(), 3 * c.triangles);
    EXPECT_LE(fewer.indices.size(), own.indices.size());
    EXPECT_EQ(partsOf(fewer), partsOf(own));
    const Box a = boxOf(own), b = boxOf(fewer);
    for (int k = 0; k < 3; ++k) {
      // A 6 mm tolerance per axis against the fine shape's box.
      EXPECT_NEAR(b.least[k], a.least[k], 0.006f) << "axis " << k;
      EXPECT_NEAR(b.most[k], a.most[k], 0.006f) << "axis " << k;
    }
  }
  // A fresh gathering takes the coarse set in the same order and must return the same indices, 0
  // to 11.
  Gathering coarseShapes;
  for (std::uint32_t k = 0; k < ArrivalShapes::kCount; ++k) {
    EXPECT_EQ(coarseShapes.gatherer.add(ArrivalShapes::make(k, coarse)), int(k));
  }
  EXPECT_TRUE(coarseShapes.success);
  EXPECT_EQ(coarseShapes.tree.records.size(), std::size_t(ArrivalShapes::kCount));
}

// Heads 0 and 2 share every vertex position and every index.
TEST(ArrivalShapes, HeadsZeroAndTwoAreOneGeometryAndTheHairlineKeepsEveryVertex) {
  const TriangleMesh a = ArrivalShapes::head(0), b = ArrivalShapes::head(2);
  ASSERT_EQ(a.vertices.size(), b.vertices.size());
  for (std::size_t i = 0; i < a.vertices.size(); ++i) EXPECT_EQ(a.vertices[i].position, b.vertices[i].position);
  EXPECT_EQ(a.indices, b.indices);

  // A 16 by 24 ellipsoid has 720 triangles, 14 bands of 48 plus two pole fans of 24; the hairline
  // cut keeps 460 of them on 425 vertices.
  const TriangleMesh shell = ArrivalShapes::ellipsoid(0.093f, 0.128f, 0.111f, 16, 24);
  const TriangleMesh cut = ArrivalShapes::cutHairline(shell);
  EXPECT_EQ(shell.indices.size(), 3u * 720u);
  EXPECT_EQ(cut.indices.size(), 3u * 460u);
  EXPECT_EQ(cut.vertices.size(), 425u);
}

// The profile has 3 spans, and with 40 segments each would make 80 triangles, but both ends lie at
// radius 0 and close as 40-triangle fans, 160 in all.
TEST(ArrivalShapes, LatheClosesWithFansAndRefusesTooLittle) {
  const std::vector<ArrivalShapes::ProfilePoint> coat{{0.8f, 0}, {0.8f, 0.2f}, {1.0f, 0.2f}, {1.44f, 0}};
  const TriangleMesh closed = ArrivalShapes::lathe(coat, 40, 1, 0.6f);
  EXPECT_EQ(closed.indices.size(), 3u * (3 * 80 - 80)) << "a zero radius at either end closes as a fan";
  // One profile point, or only 2 segments, gives an empty mesh, and the gatherer refuses an empty
  // mesh with -1 and clears success.
  EXPECT_TRUE(ArrivalShapes::lathe({coat.data(), 1}, 40, 1, 1).vertices.empty());
  EXPECT_TRUE(ArrivalShapes::lathe(coat, 2, 1, 1).vertices.empty());
  Gathering refused;
  EXPECT_EQ(refused.gatherer.add(ArrivalShapes::lathe(coat, 2, 1, 1)), -1);
  EXPECT_FALSE(refused.success);
}

// Every face of the closed, convex egg has bits 1 and 4 set.
TEST(ArrivalShapes, TriangleFlagsTellWhichSidesAreClear) {
  const TriangleMesh egg = ArrivalShapes::ellipsoid(0.1f, 0.2f, 0.1f, 8, 12);
  for (std::uint8_t flag : ArrivalShapes::triangleFlags(egg, 0.5f, 0.02f))
    EXPECT_EQ(flag & 5, 5) << "nothing of a closed convex piece lies in front of its faces";

  struct Case {
    float z;  // of a fourth point off a flat triangle facing +z
    std::uint8_t flag;
  };
  // A fourth vertex at z = -5, -0.5, 0.5 or 5 off the flat triangle gives flags 7, 5, 10 or 11;
  // the second triangle repeats vertex 1, has no area, and gets flag 0.
  for (const Case& c : {Case{-5, 4 | 2 | 1}, Case{-0.5f, 4 | 1}, Case{0.5f, 8 | 2}, Case{5, 8 | 2 | 1}}) {
    SCOPED_TRACE(c.z);
    TriangleMesh mesh;
    for (const auto& p : std::vector<std::array<float, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2f, 0.2f, c.z}})
      mesh.vertices.push_back({p, {0, 0, 1}, 0, 0});
    mesh.indices = {0, 1, 2, 0, 1, 1};
    const auto flags = ArrivalShapes::triangleFlags(mesh, 0.5f, 0.02f);
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[0], c.flag);
    EXPECT_EQ(flags[1], 0) << "a triangle of no area";
  }
}

// Walks a flattened shape tree the way the shaders do, entering every node, and lists the faces its leaves hold.
std::vector<std::uint32_t> facesReached(const ArrivalTree& tree, const ArrivalTree::MeshRecord& record) {
  std::vector<std::uint32_t> reached;
  std::uint32_t at = 0;
  // Inner nodes have leaf 0 and are entered by stepping to the next node; a leaf adds its faces
  // and jumps to its skip, which must be the very next node.
  while (at < record.nodeCount) {
    const ArrivalTree::FlatNode& node = tree.nodes[record.firstNode + at];
    if (node.leaf == 0) {
      ++at;
      continue;
    }
    for (std::uint32_t f = 0; f < node.leaf >> 24; ++f) reached.push_back((node.leaf & 0xFFFFFF) + f);
    EXPECT_EQ(node.skip, at + 1) << "a leaf's subtree is itself";
    at = node.skip;
  }
  return reached;
}

// Each record's leaves must reach every face index from 0 to faceCount - 1 exactly once; it keeps
// 2 to 8 top boxes, and the root's skip points at a second top node whose skip is the end.
TEST(ArrivalTree, FlatNodesReachEveryFaceOnceAndALoneLeafIsEmittedOnce) {
  const Gathered& all = gathered();
  for (const ArrivalTree::MeshRecord& record : all.tree.records) {
    std::vector<std::uint32_t> reached = facesReached(all.tree, record);
    std::sort(reached.begin(), reached.end());
    ASSERT_EQ(reached.size(), record.faceCount);
    for (std::uint32_t i = 0; i < reached.size(); ++i) ASSERT_EQ(reached[i], i);
    EXPECT_GE(record.topBoxes.size(), 2u);
    EXPECT_LE(record.topBoxes.size(), 8u);
    const std::uint32_t second = all.tree.nodes[record.firstNode].skip;
    ASSERT_LT(second, record.nodeCount) << "the root's two entries are two top nodes";
    EXPECT_EQ(all.tree.nodes[record.firstNode + second].skip, record.nodeCount);
  }

  // One triangle builds a single leaf node holding face 0, with count 1 in the top byte and a box
  // topping out at y = 1.
  ArrivalTree single;
  TriangleMesh one;
  for (const auto& p : std::vector<std::array<float, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
    one.vertices.push_back({p, {0, 0, 1}, 0, 0});
  one.indices = {0, 1, 2};
  single.addMesh(one);
  const ArrivalTree::MeshRecord& record = single.records.at(0);
  EXPECT_EQ(record.nodeCount, 1u);
  EXPECT_EQ(single.nodes[0].leaf, 0u | 1u << 24);
  EXPECT_EQ(record.topBoxes.size(), 2u) << "the root stores its lone leaf twice";
  EXPECT_EQ(record.most[1], 1.0f);
}

}  // namespace
}  // namespace lum
