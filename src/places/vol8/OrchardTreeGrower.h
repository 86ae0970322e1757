#pragma once
// The working record that grows one orchard tree kind: the trunk, the scaffold limbs and the ever finer branches
// with their paths of points and radii and the spots where leaves grow (OrchardTreeGrower.cpp), then the leaves,
// apples, sky light and bark (OrchardTreeFoliage.cpp). Every random choice comes from one Mulberry32 state in a
// fixed order, so a seed always grows the same tree.
#include <cstdint>
#include <vector>

#include "places/vol8/OrchardTree.h"
#include "places/vol8/OrchardVector.h"

namespace lum {

struct OrchardBranchPath {
  std::int32_t branchIndex = 0;
  std::int32_t depth = 0;
  std::vector<orchard::Point> points;  // base to tip
  std::vector<float> radii;  // one per point
  float along = 0;  // the base's distance from the tree's foot along the branches
};

// A point and radius part way along a path, and the segment they lie on.
struct OrchardPathPlace {
  orchard::Point point;
  float radius = 0;
  std::size_t segment = 0;
};

class OrchardTreeGrower {
 public:
  OrchardTreeGrower(OrchardTree& tree, std::uint32_t seed, const OrchardTreeShape& shape);

  // Trunk, limbs and branches, recursively.
  void growWood();
  // Leaves, apples, bounds, sky light and bark from the grown wood; fills the tree's lists.
  void growFoliage();

  float draw();
  float uniform(float low, float high);
  // A point in the unit ball, or zero after 16 failed tries.
  orchard::Point randomInBall();
  void growBranch(std::int32_t depth, std::int32_t parent, orchard::Point origin, orchard::Point direction,
                  float length, float radius, float along);

  static OrchardPathPlace placeAlong(const OrchardBranchPath& path, float fraction);

  const std::vector<OrchardBranchPath>& paths() const { return paths_; }
  const std::vector<orchard::Point>& leafSpots() const { return leafSpots_; }

 private:
  std::vector<orchard::Point> growPath(std::int32_t depth, orchard::Point origin, orchard::Point direction,
                                       float length, float radius, std::vector<float>& radii);
  void addLeafSpots(std::int32_t depth, std::size_t index, float length);
  void growChildren(std::int32_t depth, std::size_t index, float length, float along);

  const OrchardTreeShape shape_;  // a copy: a grower may be handed a temporary shape
  std::uint32_t random_;
  OrchardTree& tree_;
  std::vector<OrchardBranchPath> paths_;
  std::vector<orchard::Point> leafSpots_;  // w: the branch index
  std::vector<std::int32_t> spotDepths_;
};

}  // namespace lum
