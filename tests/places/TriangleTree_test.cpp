// The software-traced triangle tree: few triangles make one node holding the same leaf twice, boxes whose
// centres coincide stay whole or split in the middle of their order, the two-ended partition decides where each
// triangle lands, triangles of no area or with an index past the vertices are left out, the depth limit makes
// leaves, and a larger scene gives a tree whose leaves hold every triangle once inside their widened boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "places/common/TriangleTree.h"

namespace lum {
namespace {

// A small triangle with its corner at (x, y, z) in the plane z; the first normal's x carries an id, so the tree's
// order can be read back from its triangles.
void addTriangle(TriangleMesh& mesh, float x, float y, float z, float size, float id) {
  const auto base = std::uint32_t(mesh.vertices.size());
  mesh.vertices.push_back({{x, y, z}, {id, 0, 1}});
  mesh.vertices.push_back({{x + size, y, z}, {0, 0, 1}});
  mesh.vertices.push_back({{x, y + size, z}, {0, 0, 1}});
  mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
}

TriangleTree treeOf(const TriangleMesh& mesh, std::uint32_t tagA = 0, std::uint32_t tagB = 0) {
  const TriangleTree::MeshEntry entries[] = {{nullptr, 9, 9}, {&mesh, tagA, tagB}};
  return TriangleTree::build(entries);
}

std::vector<float> idsInTreeOrder(const TriangleTree& tree) {
  std::vector<float> ids;
  for (const TriangleTree::Normals& normals : tree.normals) ids.push_back(normals.values[0]);
  return ids;
}

TEST(TriangleTreeTest, FewTrianglesOrCoincidentCentresGiveTheLeavesOfTheirOrder) {
  struct Case {
    int triangles;
    bool sameBox;
    std::size_t nodes;
    std::vector<std::uint32_t> leafCounts;  // left child then right child of node 0
    int depth;
  };
  const Case cases[] = {
      {1, false, 1, {1, 1}, 1},     {4, false, 1, {4, 4}, 1},     {16, true, 1, {16, 16}, 1},
      {17, true, 1, {8, 9}, 2},      {40, true, 3, {0, 0}, 3},
  };
  for (const Case& test : cases) {
    TriangleMesh mesh;
    for (int i = 0; i < test.triangles; ++i) addTriangle(mesh, test.sameBox ? 0.0f : float(i), 0, 0, 0.5f, float(i));
    const TriangleTree tree = treeOf(mesh, 7, 3);
    ASSERT_EQ(tree.nodes.size(), test.nodes) << test.triangles;
    EXPECT_EQ(tree.depth, test.depth) << test.triangles;
    EXPECT_EQ(tree.nodes[0].left.count, test.leafCounts[0]) << test.triangles;
    EXPECT_EQ(tree.nodes[0].right.count, test.leafCounts[1]) << test.triangles;
    EXPECT_EQ(tree.triangles.size(), std::size_t(test.triangles));
    EXPECT_EQ(tree.triangles[0].tagA, 7u);
    EXPECT_EQ(tree.triangles[0].tagB, 3u);
    std::vector<float> inOrder(test.triangles);
    for (int i = 0; i < test.triangles; ++i) inOrder[i] = float(i);
    EXPECT_EQ(idsInTreeOrder(tree), inOrder) << "a middle split keeps the order: " << test.triangles;
  }
  TriangleMesh four;
  for (int i = 0; i < 4; ++i) addTriangle(four, float(i), 0, 0, 0.5f, float(i));
  const TriangleTree tree = treeOf(four);
  EXPECT_EQ(std::memcmp(&tree.nodes[0].left, &tree.nodes[0].right, sizeof(TriangleTree::Child)), 0);
  EXPECT_EQ(tree.nodes[0].left.first, 0u);
  const float margin = 0.00001f * 3.5f;
  EXPECT_FLOAT_EQ(tree.nodes[0].left.least[0], -margin);
  EXPECT_FLOAT_EQ(tree.nodes[0].left.most[0], 3.5f + margin);
  EXPECT_FLOAT_EQ(tree.nodes[0].left.least[2], -margin) << "a flat scene still has a margin on its flat axis";
}

TEST(TriangleTreeTest, TheCheapestCutPartitionsFromBothEnds) {
  // Four triangles close together and one far off: the cut parts the far one; swapping from both ends brings the
  // last near one to the front.
  TriangleMesh mesh;
  const float xs[] = {10, 0, 1, 2, 3};
  for (int i = 0; i < 5; ++i) addTriangle(mesh, xs[i], 0, 0, 0.1f, xs[i]);
  const TriangleTree tree = treeOf(mesh);
  ASSERT_EQ(tree.nodes.size(), 1u);
  EXPECT_EQ(idsInTreeOrder(tree), (std::vector<float>{3, 0, 1, 2, 10}));
  EXPECT_EQ(tree.nodes[0].left.count, 4u);
  EXPECT_EQ(tree.nodes[0].right.first, 4u);
  EXPECT_EQ(tree.nodes[0].right.count, 1u);
  EXPECT_EQ(tree.depth, 2);
}

TEST(TriangleTreeTest, TrianglesOfNoAreaOrPastTheVerticesAreLeftOut) {
  TriangleMesh mesh;
  addTriangle(mesh, 0, 0, 0, 0.0f, 0);  // a point
  addTriangle(mesh, 1, 0, 0, 1.0f, 1);
  mesh.vertices[5].position = {1, 0, 0};  // a line
  const TriangleTree none = treeOf(mesh);
  EXPECT_TRUE(none.nodes.empty());
  EXPECT_TRUE(none.triangles.empty());
  EXPECT_EQ(none.skipped, 2u);
  EXPECT_EQ(none.bytes(), 0u);

  addTriangle(mesh, 2, 0, 0, 1.0f, 2);
  mesh.indices.insert(mesh.indices.end(), {0, 1, 99, 6});  // one index past the vertices, then a broken tail
  const TriangleTree kept = treeOf(mesh);
  EXPECT_EQ(kept.skipped, 2u);
  ASSERT_EQ(kept.triangles.size(), 1u);
  EXPECT_EQ(idsInTreeOrder(kept), (std::vector<float>{2}));
  EXPECT_EQ(kept.bytes(), 64u + 48u + 48u);
}

TEST(TriangleTreeTest, NoRangeIsSplitAtTheDeepestLevel) {
  std::vector<TriangleTree::Reference> references;
  for (int i = 0; i < 40; ++i) {
    TriangleTree::Reference reference;
    reference.box.least = {float(i), 0, 0};
    reference.box.most = {float(i) + 0.5f, 0.5f, 0};
    reference.centre = {float(i) + 0.25f, 0.25f, 0};
    reference.triangle = std::uint32_t(i);
    references.push_back(reference);
  }
  std::vector<TriangleTree::Node> nodes;
  TriangleTree::Builder builder(references, nodes, 0.001f);
  const TriangleTree::RangeResult leaf = builder.buildNode(0, 40, TriangleTree::kDeepest);
  EXPECT_EQ(leaf.count, 40u);
  EXPECT_TRUE(nodes.empty());
  EXPECT_EQ(builder.deepest(), TriangleTree::kDeepest);
  const TriangleTree::RangeResult inner = builder.buildNode(0, 40, TriangleTree::kDeepest - 1);
  EXPECT_EQ(inner.count, 0u);
  EXPECT_EQ(nodes.size(), 1u);
  EXPECT_FLOAT_EQ(inner.box.most[0], 39.5f) << "a range's own box is not widened";
}

// A walled box of many triangles in three planes: the tree must hold every triangle once, its children must come
// after their node, and each child's box must hold its triangles with the margin to spare.
TEST(TriangleTreeTest, ALargerSceneGivesAWellFormedTree) {
  TriangleMesh floor, wall;
  float id = 0;
  for (int i = 0; i < 30; ++i) {
    for (int k = 0; k < 30; ++k) {
      const auto base = std::uint32_t(floor.vertices.size());
      const float x = float(i) * 0.3f, z = float(k) * 0.7f;
      floor.vertices.push_back({{x, 0, z}, {id++, 1, 0}});
      floor.vertices.push_back({{x, 0, z + 0.7f}, {0, 1, 0}});
      floor.vertices.push_back({{x + 0.3f, 0, z}, {0, 1, 0}});
      floor.indices.insert(floor.indices.end(), {base, base + 1, base + 2});
    }
  }
  for (int i = 0; i < 50; ++i) addTriangle(wall, float(i % 10), float(i / 10), 21.0f, 0.9f, id++);
  const TriangleTree::MeshEntry entries[] = {{&floor, 0, 0}, {&wall, 1, 0}};
  const TriangleTree tree = TriangleTree::build(entries);
  ASSERT_EQ(tree.triangles.size(), 950u);
  EXPECT_GT(tree.nodes.size(), 100u);
  EXPECT_LE(tree.depth, TriangleTree::kDeepest);

  std::set<float> seen;
  std::vector<int> leavesOf(tree.triangles.size(), 0);
  for (std::size_t n = 0; n < tree.nodes.size(); ++n) {
    for (const TriangleTree::Child& child : {tree.nodes[n].left, tree.nodes[n].right}) {
      if (child.count == 0) {
        EXPECT_GT(child.first, n);
        EXPECT_LT(child.first, tree.nodes.size());
        continue;
      }
      for (std::uint32_t t = child.first; t < child.first + child.count; ++t) {
        ++leavesOf[t];
        seen.insert(tree.normals[t].values[0]);
        const TriangleTree::Triangle& triangle = tree.triangles[t];
        for (int axis = 0; axis < 3; ++axis) {
          const float low = std::min({triangle.corner[axis], triangle.corner[axis] + triangle.toSecond[axis],
                                      triangle.corner[axis] + triangle.toThird[axis]});
          const float high = std::max({triangle.corner[axis], triangle.corner[axis] + triangle.toSecond[axis],
                                       triangle.corner[axis] + triangle.toThird[axis]});
          EXPECT_LT(child.least[axis], low);
          EXPECT_GT(child.most[axis], high);
        }
      }
    }
  }
  EXPECT_EQ(seen.size(), 950u);
  EXPECT_TRUE(std::all_of(leavesOf.begin(), leavesOf.end(), [](int leaves) { return leaves == 1; }));
  EXPECT_EQ(std::count_if(tree.triangles.begin(), tree.triangles.end(),
                          [](const TriangleTree::Triangle& triangle) { return triangle.tagA == 1; }),
            50);
}

}  // namespace
}  // namespace lum
