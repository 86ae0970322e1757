// The 1906 arrival's scene of a frame: the placed shapes grouped by shape, the tree over their boxes, the lists
// of near boxes and the fixed block of bytes the passes read.
#include "places/vol5/ArrivalScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "places/vol5/ArrivalShapes.h"

namespace lum {
namespace {

// One shape tree: a small ball as shape 0.
const std::vector<ArrivalTree::MeshRecord>& ballRecords() {
  // Built once on first use; shape 0 is a 6 by 8 ellipsoid of radius 0.1.
  static const ArrivalTree tree = [] {
    ArrivalTree t;
    t.addMesh(ArrivalShapes::ellipsoid(0.1f, 0.1f, 0.1f, 6, 8));
    return t;
  }();
  return tree.records;
}

// Sets only the translation column and copies the result to placementAgain, so both placements
// match.
ArrivalPlacedShape ballAt(float x, float y, float z, std::uint32_t shape = 0) {
  ArrivalPlacedShape placed;
  placed.shape = shape;
  placed.placement[0][3] = x;
  placed.placement[1][3] = y;
  placed.placement[2][3] = z;
  placed.placementAgain = placed.placement;
  return placed;
}

// A node's leaf word keeps the entry count in its top 8 bits and the first leafOrder index in its
// low 24; the multiset keeps any shape that is listed twice.
std::multiset<std::uint32_t> leavesReached(const ArrivalFrameTree& tree) {
  std::multiset<std::uint32_t> reached;
  for (const ArrivalTree::FlatNode& node : tree.nodes)
    for (std::uint32_t k = 0; k < (node.leaf >> 24); ++k) reached.insert(tree.leafOrder[(node.leaf & 0xFFFFFF) + k]);
  return reached;
}

// One shape makes 1 node, and n shapes otherwise make 2n - 2 nodes, even 40 sharing one centre;
// every shape must be reached exactly once.
TEST(ArrivalScene, TheFrameTreeHoldsEveryPlacedShapeOnceWhateverItsLayout) {
  struct Case {
    const char* name;
    std::vector<ArrivalPlacedShape> shapes;
    std::size_t nodes;
  };
  std::vector<ArrivalPlacedShape> stacked(40, ballAt(1, 1, 1));  // one centre: medians all the way down
  std::vector<ArrivalPlacedShape> row;
  for (int i = 0; i < 50; ++i) row.push_back(ballAt(0.3f * float(i), 0, float(i % 3)));
  const Case cases[] = {
      {"one", {ballAt(0, 0, 0)}, 1},
      {"two", {ballAt(0, 0, 0), ballAt(2, 0, 0)}, 2},
      {"stacked", stacked, 2 * 40 - 2},
      {"row", row, 2 * 50 - 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArrivalFrameTree tree;
    tree.build(c.shapes, ballRecords());
    EXPECT_EQ(tree.nodes.size(), c.nodes);
    EXPECT_EQ(tree.leafCount, c.shapes.size());
    std::multiset<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < c.shapes.size(); ++i) expected.insert(i);
    EXPECT_EQ(leavesReached(tree), expected);
    for (std::size_t i = 0; i < c.shapes.size(); ++i) {
      EXPECT_EQ(tree.boxes[i].valid, 1u);
      // Each box reaches at least 0.09 below its centre's x, a tolerance under the ball's radius
      // of 0.1.
      EXPECT_LE(tree.boxes[i].least[0], c.shapes[i].placement[0][3] - 0.09f);
      EXPECT_EQ(tree.records[i].mask, 255u);
    }
  }
}

// Only two of the four shapes are traced: a zero second placement row cannot be inverted and shape
// 7 has no tree, so both get mask 0 and leafCount is 2.
TEST(ArrivalScene, ShapesThatCannotBeTracedKeepNoRecordNorList) {
  ArrivalPlacedShape flat = ballAt(0, 0, 0);
  flat.placement[1] = {0, 0, 0, 0};
  const std::vector<ArrivalPlacedShape> shapes{flat, ballAt(0, 0, 0, 7), ballAt(0, 0, 0), ballAt(30, 0, 0)};
  ArrivalFrameTree tree;
  tree.build(shapes, ballRecords());
  EXPECT_EQ(tree.leafCount, 2u);
  EXPECT_EQ(tree.records[0].mask, 0u) << "a placement that cannot be inverted";
  EXPECT_EQ(tree.records[1].mask, 0u) << "a shape number without a tree";
  ArrivalNeighbourLists lists;
  // Lists gather boxes within 0.39 with room for 17280 entries; an untraced shape's count is
  // 0xFFFFFFFF, and the one at x = 30 lists only itself.
  lists.build(tree.boxes, 0.39f, 17280);
  EXPECT_EQ(lists.pairs[0].count, 0xFFFFFFFFu);
  EXPECT_EQ(lists.pairs[1].count, 0xFFFFFFFFu);
  ASSERT_EQ(lists.pairs[3].count, 1u) << "a shape far from all others lists only itself";
  EXPECT_EQ(lists.boxes[lists.pairs[3].first].number, 3u);

  // With room for 3 entries, shape 0 lists itself and its neighbour 0.1 away (2 entries), shape 1
  // would need 2 more and is dropped, and shape 2, 5 away, fits its single entry.
  ArrivalNeighbourLists cramped;
  const std::vector<ArrivalPlacedShape> close{ballAt(0, 0, 0), ballAt(0.1f, 0, 0), ballAt(5, 0, 0)};
  tree.build(close, ballRecords());
  cramped.build(tree.boxes, 0.39f, 3);
  EXPECT_EQ(cramped.pairs[0].count, 2u);
  EXPECT_EQ(cramped.pairs[1].count, 0xFFFFFFFFu) << "a list past the room is not kept";
  EXPECT_EQ(cramped.pairs[2].count, 1u);
  EXPECT_EQ(cramped.boxes.size(), 3u);
}

// Mapping a point through the placement and then through its inverse returns it within 1e-5;
// copying row 0 into row 2 makes the placement singular, so no inverse comes back.
TEST(ArrivalScene, AnInversePlacementUndoesThePlacement) {
  ArrivalPlacement m{{{0.5f, 0.2f, 0, 1}, {0, 1.5f, 0.3f, 2}, {0.1f, 0, 0.8f, 3}}};
  const auto inverse = ArrivalFrameTree::invertPlacement(m);
  ASSERT_TRUE(inverse);
  const std::array<float, 3> p{0.3f, -0.7f, 1.1f};
  std::array<float, 3> q{}, back{};
  for (std::size_t r = 0; r < 3; ++r) q[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3];
  for (std::size_t r = 0; r < 3; ++r)
    back[r] = (*inverse)[r][0] * q[0] + (*inverse)[r][1] * q[1] + (*inverse)[r][2] * q[2] + (*inverse)[r][3];
  for (std::size_t r = 0; r < 3; ++r) EXPECT_NEAR(back[r], p[r], 1e-5f);
  m[2] = m[0];
  EXPECT_FALSE(ArrivalFrameTree::invertPlacement(m));
}

// Composing the filled crowd groups its placed shapes by shape number: starts holds 13 offsets,
// the last being the total, which lies between 701 and 801.
TEST(ArrivalScene, TheComposedBlockGroupsTheCrowdByShapeAndKeepsOldBytesPastTheCounts) {
  ArrivalTree shapesTree;
  std::array<std::uint32_t, 12> numbers{};
  for (std::uint32_t k = 0; k < 12; ++k) numbers[k] = shapesTree.addMesh(ArrivalShapes::make(k));
  ArrivalCrowd crowd;
  crowd.fill();
  ArrivalScene scene;
  scene.compose(crowd, 2.5, numbers, shapesTree.records);
  const auto& starts = scene.starts();
  ASSERT_EQ(starts[12], scene.sorted().size());
  EXPECT_GT(starts[12], 700u);
  EXPECT_LE(starts[12], 801u);
  for (std::uint32_t k = 0; k < 12; ++k)
    for (std::uint32_t i = starts[k]; i < starts[k + 1]; ++i) ASSERT_EQ(scene.sorted()[i].shape, k);
  EXPECT_EQ(scene.tree().leafCount, starts[12]);
  const std::size_t n = starts[12];
  std::uint32_t firstShape = 0;
  // Records start the block, so its first 4 bytes are the shape of the first sorted record, 0.
  std::memcpy(&firstShape, scene.bytes().data(), 4);
  EXPECT_EQ(firstShape, 0u);
  ArrivalTree::FlatNode root;
  // The flattened root sits at kNodesAt as a copy of the tree's first node.
  std::memcpy(&root, scene.bytes().data() + ArrivalScene::kNodesAt, sizeof root);
  EXPECT_EQ(root.least, scene.tree().nodes[0].least);

  // With 4 people the new records cover fewer bytes, so the old last record, at 160 bytes per
  // record, still holds shape 11, the end of the earlier sorted run, and the block stays 812288
  // bytes.
  crowd.count = 4;
  scene.compose(crowd, 2.5, numbers, shapesTree.records);
  std::uint32_t keptShape = 0;
  std::memcpy(&keptShape, scene.bytes().data() + (n - 1) * 160, 4);
  EXPECT_EQ(keptShape, 11u) << "a smaller frame leaves the earlier records past its count";
  EXPECT_EQ(scene.bytes().size(), 812288u);
}

}  // namespace
}  // namespace lum
