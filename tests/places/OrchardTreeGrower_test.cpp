// Growing the orchard's tree kinds: a seed always grows the same tree, every kind keeps its caps and a well-formed
// structure (parents before children, bark indices within their depth groups, leaves inside the bounds), the caps
// keep a shuffled share of the whole crown, and the marched sky light is brighter outside the crown than within.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "places/vol8/OrchardTreeGrower.h"

namespace lum {
namespace {

// Seed for tree kind `kind`: a fixed base plus 7919 for each kind, so kinds 0 to 5 get six
// different seeds. The world test grows kind 3 from this same formula and expects the same
// branches.
constexpr std::uint32_t kindSeed(std::uint32_t kind) { return 0xA991E000u + 7919u * kind; }

template <typename T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  // Two empty vectors count as equal without memcmp touching data(). Otherwise the bytes are
  // compared, so floats must match bit for bit: 0 and -0 differ, and a NaN matches itself.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// A path holds its own point and radius vectors, so paths are compared field by field and those
// lists bytewise, never as one block of memory.
bool samePaths(const std::vector<OrchardBranchPath>& a, const std::vector<OrchardBranchPath>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].branchIndex != b[i].branchIndex || a[i].depth != b[i].depth || a[i].along != b[i].along ||
        !sameBytes(a[i].points, b[i].points) || !sameBytes(a[i].radii, b[i].radii)) {
      return false;
    }
  }
  return true;
}

// Two growers share kind 2's seed and a third takes kind 3's. Each runs growWood and then
// growFoliage.
TEST(OrchardTreeGrower, TheSameSeedGrowsTheSameTreeAndAnotherSeedAnother) {
  const OrchardTreeShape shape;
  OrchardTree first, second, other;
  OrchardTreeGrower growFirst(first, kindSeed(2), shape);
  OrchardTreeGrower growSecond(second, kindSeed(2), shape);
  OrchardTreeGrower growOther(other, kindSeed(3), shape);
  for (OrchardTreeGrower* grower : {&growFirst, &growSecond, &growOther}) {
    grower->growWood();
    grower->growFoliage();
  }
  // The grower's working lists, the paths and leaf spots, must match as well as the tree's
  // outputs. A seed therefore fixes the steps in between, not only the result.
  EXPECT_TRUE(samePaths(growFirst.paths(), growSecond.paths()));
  EXPECT_TRUE(sameBytes(growFirst.leafSpots(), growSecond.leafSpots()));
  EXPECT_TRUE(sameBytes(first.branches, second.branches));
  EXPECT_TRUE(sameBytes(first.barkVertices, second.barkVertices));
  EXPECT_TRUE(sameBytes(first.barkIndices, second.barkIndices));
  EXPECT_TRUE(sameBytes(first.leaves, second.leaves));
  EXPECT_TRUE(sameBytes(first.apples, second.apples));
  EXPECT_EQ(first.depthEnds, second.depthEnds);
  // A different seed must change at least the branch list and the leaves.
  EXPECT_FALSE(sameBytes(first.branches, other.branches));
  EXPECT_FALSE(sameBytes(first.leaves, other.leaves));

  // Growing into a tree that already holds another starts it afresh.
  OrchardTree::grow(other, kindSeed(2), shape);
  // Regrowing `other` from kind 2's seed matches `first` byte for byte. Nothing from kind 3's
  // lists, whatever their lengths, is left over.
  EXPECT_TRUE(sameBytes(first.barkVertices, other.barkVertices));
  EXPECT_TRUE(sameBytes(first.leaves, other.leaves));
}

// Checks the wood. Branch 0 is the trunk, at depth 0 with parent -1. Every later branch names an
// earlier parent, sits one depth below it and is at most depth 4. Four or five limbs (depth-1
// branches) leave the trunk. Parents and depths are stored as floats, hence the float comparisons
// and casts.
void expectWoodIsWellFormed(const OrchardTree& tree) {
  ASSERT_FALSE(tree.branches.empty());
  EXPECT_EQ(tree.branches[0].depth, 0.0f);
  EXPECT_EQ(tree.branches[0].parent, -1.0f);
  int limbs = 0;
  for (std::size_t i = 1; i < tree.branches.size(); ++i) {
    const OrchardBranch& branch = tree.branches[i];
    ASSERT_GE(branch.parent, 0.0f);
    ASSERT_LT(branch.parent, static_cast<float>(i)) << "a parent comes before its branch";
    EXPECT_EQ(branch.depth, tree.branches[static_cast<std::size_t>(branch.parent)].depth + 1);
    EXPECT_LE(branch.depth, 4.0f);
    // The bool adds 1 for each limb.
    limbs += branch.depth == 1.0f;
  }
  EXPECT_GE(limbs, 4);
  EXPECT_LE(limbs, 5);
  // Ends per depth only grow, the last is the whole list, and every triangle lies within the bark.
  EXPECT_TRUE(std::is_sorted(tree.depthEnds.begin(), tree.depthEnds.end()));
  // depthEnds[4] ends the deepest group and must equal the whole index count, so no index lies
  // past depth 4.
  EXPECT_EQ(tree.depthEnds[4], tree.barkIndices.size());
  EXPECT_EQ(tree.barkIndices.size() % 3, 0u);
  // `i` carries over from depth to depth: the indices from depthEnds[d-1] up to depthEnds[d]
  // belong to depth d. For example, with ends {30, 90, ...}, indices 0 to 29 must name depth-0
  // vertices and 30 to 89 depth-1 vertices.
  for (std::size_t depth = 0, i = 0; depth < 5; ++depth) {
    for (; i < tree.depthEnds[depth]; ++i) {
      const std::uint32_t index = tree.barkIndices[i];
      ASSERT_LT(index, tree.barkVertices.size());
      ASSERT_EQ(tree.barkVertices[index].depth, static_cast<float>(depth)) << "index " << i;
    }
  }
}

// Each leaf's axis must be a unit vector at right angles to its normal. Its sky and autumn values
// lie in 0 to 1, and its base lies strictly inside the tree's vertical bounds.
void expectFoliageIsWellFormed(const OrchardTree& tree) {
  EXPECT_GT(tree.leaves.size(), 1000u);
  EXPECT_LE(tree.leaves.size(), 30000u);
  EXPECT_LE(tree.apples.size(), 40u);
  for (const OrchardLeaf& leaf : tree.leaves) {
    ASSERT_GE(leaf.size, 0.058f);
    ASSERT_LE(leaf.size, 0.088f);
    ASSERT_NEAR(leaf.axisX * leaf.axisX + leaf.axisY * leaf.axisY + leaf.axisZ * leaf.axisZ, 1.0f, 1e-4f);
    ASSERT_NEAR(leaf.axisX * leaf.normalX + leaf.axisY * leaf.normalY + leaf.axisZ * leaf.normalZ, 0.0f, 1e-4f);
    ASSERT_GE(leaf.sky, 0.0f);
    ASSERT_LE(leaf.sky, 1.0f);
    ASSERT_GE(leaf.autumn, 0.0f);
    ASSERT_LE(leaf.autumn, 1.0f);
    // leaf.branch is a float index and must name an existing branch before it is used to look one
    // up below.
    ASSERT_LT(leaf.branch, static_cast<float>(tree.branches.size()));
    ASSERT_GE(tree.branches[static_cast<std::size_t>(leaf.branch)].depth, 1.0f) << "the trunk bears no leaves";
    ASSERT_GT(leaf.baseY, tree.boundsLow[1]);
    ASSERT_LT(leaf.baseY, tree.boundsHigh[1]);
  }
  for (const OrchardApple& apple : tree.apples) {
    ASSERT_GE(apple.radius, 0.034f);
    ASSERT_LE(apple.radius, 0.042f);
    ASSERT_GE(apple.stalk, 0.018f);
    ASSERT_LE(apple.stalk, 0.030f);
    ASSERT_GE(tree.branches[static_cast<std::size_t>(apple.branch)].depth, 2.0f) << "apples hang on fine wood";
  }
}

// Kinds 0 to 5 are the six the world builds. SCOPED_TRACE tags any failure with its kind.
TEST(OrchardTreeGrower, EverySixKindKeepsItsCapsAndAWellFormedStructure) {
  for (std::uint32_t kind = 0; kind < 6; ++kind) {
    SCOPED_TRACE(kind);
    OrchardTree tree;
    OrchardTree::grow(tree, kindSeed(kind), OrchardTreeShape{});
    expectWoodIsWellFormed(tree);
    expectFoliageIsWellFormed(tree);
  }
}

// With mostLeaves at 200 the tree keeps exactly 200 leaves, so the crown grew at least that many
// before the cap chose among them.
TEST(OrchardTreeGrower, CapsKeepAShuffledShareOfTheWholeCrown) {
  OrchardTreeShape shape;
  shape.mostLeaves = 200;
  shape.mostApples = 2;
  OrchardTree tree;
  OrchardTree::grow(tree, kindSeed(0), shape);
  ASSERT_EQ(tree.leaves.size(), 200u);
  EXPECT_LE(tree.apples.size(), 2u);
  // Unshuffled, the first 200 leaves would all grow on the first limb's first few branches.
  float lastBranch = 0;
  for (const OrchardLeaf& leaf : tree.leaves) lastBranch = std::max(lastBranch, leaf.branch);
  // Branches are listed parents first. The highest branch that carries a kept leaf must lie past
  // the middle of that list, which shows the kept leaves are spread over the crown.
  EXPECT_GT(lastBranch, 0.5f * static_cast<float>(tree.branches.size()));

  // Caps of zero remove every leaf and apple but still leave bark, so the caps limit foliage
  // alone.
  shape.mostLeaves = 0;
  shape.mostApples = 0;
  OrchardTree::grow(tree, kindSeed(0), shape);
  EXPECT_TRUE(tree.leaves.empty());
  EXPECT_TRUE(tree.apples.empty());
  EXPECT_FALSE(tree.barkVertices.empty());
}

// Each point of each path adds one ring of vertices, the rings laid one after another in path
// order. A running counter over the paths must therefore meet every bark vertex once, as the final
// check confirms.
TEST(OrchardTreeGrower, BarkRingsFollowEachDepthsSidesAndTheFinestTips) {
  OrchardTree tree;
  OrchardTreeGrower grower(tree, kindSeed(1), OrchardTreeShape{});
  grower.growWood();
  grower.growFoliage();
  // Ring sides by depth: 14 around the trunk, then 10, 7, 5, and 4 at depth 4.
  constexpr std::uint32_t sides[] = {14, 10, 7, 5, 4};
  std::size_t vertex = 0;
  for (const OrchardBranchPath& path : grower.paths()) {
    const std::uint32_t k = sides[path.depth];
    ASSERT_GE(path.points.size(), 3u) << "at least two steps a branch";
    ASSERT_LE(path.points.size(), 15u) << "at most fourteen steps a branch";
    for (std::size_t i = 0; i < path.points.size(); ++i) {
      for (std::uint32_t j = 0; j < k; ++j, ++vertex) {
        const OrchardBarkVertex& v = tree.barkVertices[vertex];
        ASSERT_EQ(v.branch, static_cast<float>(path.branchIndex));
        // `around` steps by 1/k. A 5-sided ring gives 0, 0.2, 0.4, 0.6 and 0.8, never 1.
        ASSERT_FLOAT_EQ(v.around, static_cast<float>(j) / static_cast<float>(k));
        ASSERT_EQ(v.radius, path.radii[i]);
        ASSERT_NEAR(v.normalX * v.normalX + v.normalY * v.normalY + v.normalZ * v.normalZ, 1.0f, 1e-4f);
      }
    }
    if (path.depth == 4) {
      // A depth-4 tip ends at 0.3 of its first radius tapered by 0.55, but never below 0.0016. For
      // a first radius of 0.01: taper 0.0045, times 0.3 gives 0.00135, so the end is raised to
      // 0.0016.
      const float taper = path.radii[0] * (1 - 0.55f);
      EXPECT_NEAR(path.radii.back(), std::max(0.3f * taper, 0.0016f), 1e-6f);
    }
  }
  // Every bark vertex was reached, none left over.
  EXPECT_EQ(vertex, tree.barkVertices.size());
}

TEST(OrchardTreeGrower, SkyLightIsBrighterOnTheCrownsTopThanDeepInside) {
  OrchardTree tree;
  OrchardTree::grow(tree, kindSeed(4), OrchardTreeShape{});
  // `middle` is half the tree's height range. Outer leaves sit at the crown's edge (crownDepth of
  // at least 0.95) and above it; inner leaves have crownDepth below 0.5.
  const float middle = 0.5f * (tree.boundsLow[1] + tree.boundsHigh[1]);
  double outer = 0, inner = 0;
  int outerCount = 0, innerCount = 0;
  for (const OrchardLeaf& leaf : tree.leaves) {
    if (leaf.crownDepth >= 0.95f && leaf.baseY > middle) outer += leaf.sky, ++outerCount;
    if (leaf.crownDepth < 0.5f) inner += leaf.sky, ++innerCount;
  }
  ASSERT_GT(outerCount, 0);
  ASSERT_GT(innerCount, 0);
  EXPECT_GT(outer / outerCount, inner / innerCount + 0.1);
  EXPECT_LT(inner / innerCount, 0.9) << "the foliage shades its inside";
}

// The points lie at y 0, 1 and 3 with radii 0.4, 0.2 and 0.1. Fractions split the segments evenly,
// not the length: 0.5 lands on the middle point (y 1) although it is a third of the way along. A
// fraction of 0.25 is halfway through segment 0 (y 0.5, radius 0.3). Fractions outside 0 to 1
// clamp to the ends, and a fraction of 1 still reports segment 1.
TEST(OrchardTreeGrower, APlaceAlongAPathIsClampedAndInterpolated) {
  OrchardBranchPath path;
  path.points = {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 3, 0, 0}};
  path.radii = {0.4f, 0.2f, 0.1f};
  struct Case {
    float fraction, y, radius;
    std::size_t segment;
  };
  const Case cases[] = {{-1, 0, 0.4f, 0}, {0, 0, 0.4f, 0}, {0.25f, 0.5f, 0.3f, 0}, {0.5f, 1, 0.2f, 1},
                        {0.75f, 2, 0.15f, 1}, {1, 3, 0.1f, 1}, {2, 3, 0.1f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction);
    const OrchardPathPlace place = OrchardTreeGrower::placeAlong(path, c.fraction);
    EXPECT_FLOAT_EQ(place.point.y, c.y);
    EXPECT_FLOAT_EQ(place.radius, c.radius);
    EXPECT_EQ(place.segment, c.segment);
  }
}

}  // namespace
}  // namespace lum
