// The capsules the traced hall shades the figures by: each body bone's radius is the median distance of the
// vertices it carries most from its axis, and each tool piece fits one capsule along its longest side, or two
// crossing ones when it is flat.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol5/DepartureFigureCapsules.h"
#include "places/vol5/DepartureShapes.h"

namespace lum {
namespace {

SkinWeights carriedBy(std::uint8_t first, float firstWeight, std::uint8_t second = 0, float secondWeight = 0) {
  return {{first, second, 0, 0}, {firstWeight, secondWeight, 0, 0}};
}

TEST(DepartureFigureCapsulesTest, EachBonesRadiusIsTheMedianDistanceOfTheVerticesItCarriesMost) {
  FigureRig rig{};
  for (FigureBone& bone : rig.bones) bone = {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0.123f, -1};
  rig.bones[7].a = rig.bones[7].b = {1, 1, 1};  // a bone of no length
  std::array<TriangleMesh, 4> meshes;
  std::array<std::vector<SkinWeights>, 4> skins;
  const auto add = [&](std::size_t mesh, const FigurePoint& at, const SkinWeights& skin) {
    meshes[mesh].vertices.push_back({at, {0, 1, 0}, 0, 0});
    skins[mesh].push_back(skin);
  };
  // Bone 5's vertices lie 10, 1, 3 and 2 from its axis, across two meshes: the element at position 2 of four.
  for (float d : {10.0f, 1.0f}) add(0, {d, 0.5f, 0}, carriedBy(5, 1));
  for (float d : {3.0f, 2.0f}) add(3, {0, 0.5f, d}, carriedBy(5, 0.6f, 2, 0.4f));
  add(3, {0, 3, 0}, carriedBy(6, 1));             // past the axis's end: measured from that end
  add(0, {0.7f, 0.2f, 0}, carriedBy(2, 0.5f, 9, 0.5f));  // equal weights: the earlier bone
  add(0, {0, 0.5f, 0.4f}, carriedBy(200, 1));      // a bone number past the body's: the last bone
  add(3, {1, 1, 4}, carriedBy(7, 1));
  const BoneRadii radii = boneRadiiOf(rig, meshes, skins);
  struct Case {
    int bone;
    float radius;
  };
  for (const Case& test : {Case{5, 3}, Case{6, 2}, Case{2, 0.7f}, Case{9, 0.123f}, Case{15, 0.4f}, Case{7, 3},
                           Case{0, 0.123f}}) {
    EXPECT_NEAR(radii[std::size_t(test.bone)], test.radius, 1e-5f) << "bone " << test.bone;
  }
}

TEST(DepartureFigureCapsulesTest, ARodFitsOneCapsuleAndAFlatPieceTwoCrossingOnesOfHalfItsThickness) {
  struct Case {
    const char* name;
    std::vector<std::array<DepartureShapes::Point, 2>> boxes;  // one a mesh, in slots 4, 12, 17, ...
    std::vector<FigureCapsule> expected;
  };
  const Case cases[] = {
      {"rod", {{{{0, 0, 0}, {0.02f, 1.2f, 0.03f}}}}, {{{0.01f, 0.01f, 0.015f}, {0.01f, 1.19f, 0.015f}, 0.01f}}},
      {"flat plate",
       {{{{0, 0, 0}, {0.4f, 0.02f, 0.3f}}}},
       {{{0.01f, 0.01f, 0.15f}, {0.39f, 0.01f, 0.15f}, 0.01f}, {{0.2f, 0.01f, 0.01f}, {0.2f, 0.01f, 0.29f}, 0.01f}}},
      {"a middle side just short of 0.6 of the longest",
       {{{{0, 0, 0}, {1.0f, 0.1f, 0.59f}}}},
       {{{0.05f, 0.05f, 0.295f}, {0.95f, 0.05f, 0.295f}, 0.05f}}},
      {"equal sides keep the axes' order, and a cube's capsules shrink to its centre",
       {{{{0, 0, 0}, {0.1f, 0.1f, 0.1f}}}},
       {{{0.05f, 0.05f, 0.05f}, {0.05f, 0.05f, 0.05f}, 0.05f}, {{0.05f, 0.05f, 0.05f}, {0.05f, 0.05f, 0.05f}, 0.05f}}},
      {"capsules follow the meshes' order",
       {{{{0, 0, 0}, {0.02f, 1.2f, 0.03f}}}, {{{0, 0, 0}, {0.04f, 0.04f, 2.0f}}}},
       {{{0.01f, 0.01f, 0.015f}, {0.01f, 1.19f, 0.015f}, 0.01f},
        {{0.02f, 0.02f, 0.02f}, {0.02f, 0.02f, 1.98f}, 0.02f}}},
      {"no mesh", {}, {}},
  };
  for (const Case& test : cases) {
    FigurePartSet tool;
    const int slots[] = {4, 12, 17};
    for (std::size_t i = 0; i < test.boxes.size(); ++i) {
      DepartureShapes::addBox(tool.meshes[std::size_t(slots[i])], test.boxes[i][0], test.boxes[i][1]);
    }
    const std::vector<FigureCapsule> capsules = toolCapsulesOf(tool);
    ASSERT_EQ(capsules.size(), test.expected.size()) << test.name;
    for (std::size_t i = 0; i < capsules.size(); ++i) {
      for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(capsules[i].from[a], test.expected[i].from[a], 1e-5f) << test.name << " capsule " << i;
        EXPECT_NEAR(capsules[i].to[a], test.expected[i].to[a], 1e-5f) << test.name << " capsule " << i;
      }
      EXPECT_NEAR(capsules[i].radius, test.expected[i].radius, 1e-6f) << test.name << " capsule " << i;
    }
  }
}

}  // namespace
}  // namespace lum
