#pragma once
// One grown apple-tree kind of the orchard: its branches, the bark's rings and triangles grouped by branch depth,
// its leaves and apples. The four element records are uploaded to the graphics as they stand, so their layouts
// are fixed byte for byte (every field a 32-bit float). A kind is grown once from a fixed seed and planted many
// times across the orchard.
#include <array>
#include <cstdint>
#include <vector>

namespace lum {

struct OrchardBranch {
  float originX, originY, originZ;
  float depth;  // 0 trunk, 1 scaffold limb, 2 to 4 finer
  float directionX, directionY, directionZ;
  float length;
  float swayAmplitude;
  float swayPhaseA, swayPhaseB;
  float parent;  // -1 for the trunk
};
static_assert(sizeof(OrchardBranch) == 48);

struct OrchardBarkVertex {
  float x, y, z;
  float branch;
  float normalX, normalY, normalZ;
  float around;  // j / sides
  float along;  // distance from the tree's foot along the branches
  float radius;
  float sky;  // sky light reaching the ring's centre, 0 to 1
  float depth;
};
static_assert(sizeof(OrchardBarkVertex) == 48);

struct OrchardLeaf {
  float baseX, baseY, baseZ;
  float branch;
  float axisX, axisY, axisZ;
  float size;
  float normalX, normalY, normalZ;
  float phase;
  float sky;
  float autumn;
  float crownDepth;  // 0 at the crown's centre, 1 at its surface
  float random;
};
static_assert(sizeof(OrchardLeaf) == 64);

struct OrchardApple {
  float x, y, z;
  float branch;
  float radius;
  float stalk;
  float random0, random1;
};
static_assert(sizeof(OrchardApple) == 32);

// The numbers a tree kind is grown with.
struct OrchardTreeShape {
  float trunkLength = 1.05f;
  float trunkRadius = 0.13f;
  float limbLength = 2.3f;
  float crownCeiling = 4.9f;  // branches climbing above this less 0.5 are turned back down
  std::int32_t mostLeaves = 30000;
  std::int32_t mostApples = 40;
};

struct OrchardTree {
  std::vector<OrchardBranch> branches;  // growth order; the trunk first, every parent before its children
  std::vector<OrchardBarkVertex> barkVertices;
  std::vector<std::uint32_t> barkIndices;  // depth 0's triangles first, then depth 1, ..., depth 4
  std::array<std::uint32_t, 5> depthEnds{};  // index count through depth 0, 1, ..., 4
  std::vector<OrchardLeaf> leaves;  // shuffled
  std::vector<OrchardApple> apples;  // shuffled
  std::array<float, 4> boundsLow{};
  std::array<float, 4> boundsHigh{};

  // Fills `tree` afresh: the same seed and shape always give the same tree.
  static void grow(OrchardTree& tree, std::uint32_t seed, const OrchardTreeShape& shape);
};

}  // namespace lum
