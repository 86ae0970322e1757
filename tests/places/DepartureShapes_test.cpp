// The station hall's primitives and the figure's closed forms: what each primitive appends (counts, offsets into
// a mesh that already holds vertices, a coincident capsule left as two spheres), the vault's band, the pigeon's
// wing pieces, the two-bone joint, the rest rig's solved elbows, the skin weights and the posing of spine, arms
// and legs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "places/vol5/DepartureFigures.h"
#include "places/vol5/DepartureShapes.h"

namespace lum {
namespace {

using DepartureShapes::Point;

// Straight-line distance between two points.
float distance(const FigurePoint& a, const FigurePoint& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// Applies a row-major 3×4 transform to a point: the 3×3 part turns it and elements 3, 7 and 11
// move it.
FigurePoint applied(const BoneTransform& m, const FigurePoint& p) {
  return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3], m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7],
          m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11]};
}

TEST(DepartureShapesTest, EachPrimitiveAppendsItsVerticesAndTrianglesAfterWhatTheMeshHolds) {
  struct Case {
    const char* name;
    void (*add)(TriangleMesh&);
    std::size_t vertices;
    std::size_t triangles;
  };
  // Each case gives the number of vertices and triangles a primitive appends. The capsule whose
  // ends lie 0.000005 apart appends 26 fewer vertices than the full capsule, being left as two
  // spheres.
  const Case cases[] = {
      {"quad", [](TriangleMesh& m) { DepartureShapes::addQuad(m, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}); }, 4, 2},
      {"box", [](TriangleMesh& m) { DepartureShapes::addBox(m, {1, 2, 3}, {0, 0, 0}); }, 24, 12},
      {"capsule", [](TriangleMesh& m) { DepartureShapes::addCapsule(m, {0, 0, 0}, {0, 1, 0}, 0.1f, 0.05f); }, 296, 416},
      {"coincident capsule", [](TriangleMesh& m) { DepartureShapes::addCapsule(m, {1, 1, 1}, {1, 1, 1.000005f}, 0.1f, 0.1f); }, 270, 392},
      {"disc", [](TriangleMesh& m) { DepartureShapes::addDisc(m, 0, 1, 0, 0.5f, -1); }, 34, 32},
      {"ellipsoid", [](TriangleMesh& m) { DepartureShapes::addEllipsoid(m, {0, 0, 0}, {0.2f, 0.01f, 0.2f}); }, 135, 196},
      {"cylinder", [](TriangleMesh& m) { DepartureShapes::addVerticalCylinder(m, 0, 0, 0.2f, 0, 1); }, 134, 128},
      {"vault band", [](TriangleMesh& m) { DepartureShapes::addVaultBand(m, 0.35f, 6, 7.6f); }, 130, 128},
      {"rib side", [](TriangleMesh& m) { DepartureShapes::addVaultBandSide(m, 0, 0.35f, 6, -1); }, 256, 128},
      {"inner wing", [](TriangleMesh& m) { DepartureFigures::buildWing(m, 0, 1); }, 126, 192},
      {"outer wing", [](TriangleMesh& m) { DepartureFigures::buildWing(m, 1, -1); }, 198, 320},
  };
  for (const Case& test : cases) {
    TriangleMesh mesh;
    // Starting with 100 vertices checks that each primitive offsets its indices by what the mesh
    // already holds. The smallest index must be 100 and the largest 99 plus the count added, so
    // every new vertex is used and no old one is touched.
    mesh.vertices.resize(100);
    test.add(mesh);
    EXPECT_EQ(mesh.vertices.size(), 100 + test.vertices) << test.name;
    EXPECT_EQ(mesh.indices.size(), 3 * test.triangles) << test.name;
    EXPECT_EQ(*std::min_element(mesh.indices.begin(), mesh.indices.end()), 100u) << test.name;
    EXPECT_EQ(*std::max_element(mesh.indices.begin(), mesh.indices.end()), 99 + test.vertices) << test.name;
  }
}

TEST(DepartureShapesTest, ShapesStandWhereTheirArgumentsPutThem) {
  TriangleMesh swapped, ordered;
  // A box made from swapped corners must give the same vertices as one from ordered corners, so
  // the smaller and larger value is taken on each axis.
  DepartureShapes::addBox(swapped, {1, 0, 3}, {0, 2, 0});
  DepartureShapes::addBox(ordered, {0, 0, 0}, {1, 2, 3});
  for (std::size_t i = 0; i < ordered.vertices.size(); ++i) {
    EXPECT_EQ(swapped.vertices[i].position, ordered.vertices[i].position);
  }
  TriangleMesh pad;
  DepartureShapes::addEllipsoid(pad, {0, 0, 0}, {0.2f, 0.01f, 0.2f});
  // Even on a pad squashed to 0.01 in y, every normal is of unit length, so normals are normalised
  // after shaping.
  for (const RayVertex& vertex : pad.vertices) {
    EXPECT_NEAR(std::hypot(vertex.normal[0], vertex.normal[1], vertex.normal[2]), 1.0f, 1e-5f);
  }
  EXPECT_GT(std::fabs(pad.vertices[20].normal[1]), 0.9f) << "a flat pad's normals point mostly up or down";

  TriangleMesh vault;
  // With these arguments, the band runs from its springing at x −14 up to a crown at height 22.
  // Its normals point into the hall: +x at the springing and −y at the crown.
  DepartureShapes::addVaultBand(vault, 0, 0, 60);
  EXPECT_NEAR(vault.vertices[64].position[1], 22.0f, 1e-4f) << "the crown";
  EXPECT_NEAR(vault.vertices[64].normal[1], -1.0f, 1e-5f);
  EXPECT_NEAR(vault.vertices[0].position[0], -14.0f, 1e-5f);
  EXPECT_NEAR(vault.vertices[0].normal[0], 1.0f, 1e-5f) << "points into the hall at the springing";

  TriangleMesh wing;
  DepartureFigures::buildWing(wing, 0, 1);
  // The wing grids are indexed in rows of 9 vertices. Row 6 of the first grid and row 13 share
  // their ninth vertex, where the grids meet.
  EXPECT_NEAR(wing.vertices[0].position[0], -0.0297f, 1e-6f);
  EXPECT_NEAR(wing.vertices[9 * 6].position[2], -0.052f, 1e-6f) << "the tip's leading edge";
  EXPECT_NEAR(wing.vertices[9 * 6 + 8].position[2], 0.082f, 1e-6f) << "the tip's trailing edge";
  EXPECT_EQ(wing.vertices[9 * 6 + 8].position, wing.vertices[9 * 13 + 8].position) << "the grids meet at the edge";
  TriangleMesh mirrored;
  // A side of −1 mirrors both positions and normals in x.
  DepartureFigures::buildWing(mirrored, 0, -1);
  EXPECT_FLOAT_EQ(mirrored.vertices[30].position[0], -wing.vertices[30].position[0]);
  EXPECT_FLOAT_EQ(mirrored.vertices[30].normal[0], -wing.vertices[30].normal[0]);
}

TEST(DepartureFiguresTest, TheTwoBoneJointBendsTowardItsPoleWithinReach) {
  // The target lies 0.5 from the root, within the 0.66 reach of 0.325 + 0.335. The joint lies at
  // each bone's length from its end and bends toward the pole, so its z is below 0.
  const FigurePoint down = DepartureFigures::twoBoneJoint({0, 0, 0}, {0, -0.5f, 0}, 0.325f, 0.335f, {0, 0, -1});
  EXPECT_LT(down[2], 0);
  EXPECT_NEAR(distance(down, {0, 0, 0}), 0.325f, 1e-5f);
  EXPECT_NEAR(distance(down, {0, -0.5f, 0}), 0.335f, 1e-5f);

  // With the target on the root, the joint still comes out on the pole's side, at z −0.2459.
  const FigurePoint atRoot = DepartureFigures::twoBoneJoint({0, 0, 0}, {0, 0, 0}, 0.325f, 0.335f, {0, 0, -1});
  EXPECT_NEAR(atRoot[2], -0.2459f, 1e-4f);
  // Reach is capped just under 0.66, so a target at 0.6567 gives the same straightened joint as
  // one at 5.
  const FigurePoint reach = DepartureFigures::twoBoneJoint({0, 0, 0}, {0.6567f, 0, 0}, 0.325f, 0.335f, {0, 1, 0});
  const FigurePoint far = DepartureFigures::twoBoneJoint({0, 0, 0}, {5, 0, 0}, 0.325f, 0.335f, {0, 1, 0});
  EXPECT_NEAR(distance(reach, far), 0.0f, 1e-4f);
  // With the pole along the limb u = (0,0,−1), the bend falls back to u × up = (1,0,0), giving a
  // positive x.
  const FigurePoint parallel = DepartureFigures::twoBoneJoint({0, 0, 0}, {0, 0, -0.5f}, 0.325f, 0.335f, {0, 0, -1});
  EXPECT_GT(parallel[0], 0.1f) << "a pole along the limb bends toward u x up";

  const FigureRig rig = DepartureFigures::makeRig();
  // The rest rig's elbows (joints 10 and 11) come from solving the arms, and the test pins them to
  // within 2 mm.
  EXPECT_NEAR(rig.joints[10][0], -0.184f, 2e-3f);
  EXPECT_NEAR(rig.joints[10][1], 1.118f, 2e-3f);
  EXPECT_NEAR(rig.joints[10][2], -0.295f, 2e-3f);
  EXPECT_NEAR(rig.joints[11][0], 0.264f, 2e-3f);
  EXPECT_NEAR(rig.joints[11][2], -0.273f, 2e-3f);
  EXPECT_EQ(rig.bones[14].parent, 12);
}

TEST(DepartureFiguresTest, SkinWeightsFollowTheNearestBoneItsParentAndChildren) {
  const FigureRig rig = DepartureFigures::makeRig();
  TriangleMesh mesh;
  // Three points: one low and to the side, one on the body's axis at height 0.96, and one far from
  // every bone.
  mesh.vertices = {{{-0.13f, 0.1f, -0.1f}}, {{0, 0.96f, 0}}, {{5, 5, 5}}};
  std::vector<SkinWeights> shoe, body;
  // Called with 19, the first point goes wholly to bone 8. Called with 17, the same point is
  // shared between bones.
  DepartureFigures::skinWeights(rig, mesh, 19, shoe);
  DepartureFigures::skinWeights(rig, mesh, 17, body);
  ASSERT_EQ(shoe.size(), 3u);
  EXPECT_EQ(shoe[0].bones[0], 8);
  EXPECT_EQ(shoe[0].weights, (std::array<float, 4>{1, 0, 0, 0}));
  EXPECT_NE(body[0].weights[1], 0.0f) << "the same point outside the shoes is shared between bones";
  for (int i = 0; i < 4; ++i) {
    const int bone = body[1].bones[i];
    if (body[1].weights[i] > 0) {
      // Only the nearest bone, 0, and bones 1, 4 and 5 may carry weight. Per the test name, these
      // are its parent and children.
      EXPECT_TRUE(bone == 0 || bone == 1 || bone == 4 || bone == 5) << bone;
    }
  }
  EXPECT_EQ(body[1].bones[0], 0);
  float sum = 0;
  for (float weight : body[1].weights) sum += weight;
  // The four weights are normalised to sum to 1.
  EXPECT_NEAR(sum, 1.0f, 1e-6f);
  EXPECT_EQ(body[2].weights, (std::array<float, 4>{1, 0, 0, 0})) << "far from every bone: its nearest alone";
}

TEST(DepartureFiguresTest, PosingCarriesPivotsMeetsReachableTargetsAndKeepsTheFeet) {
  const FigureRig rig = DepartureFigures::makeRig();
  FigurePose pose;
  // With every angle zero, bones 0 to 2 are pure translations to (1,0,2).
  DepartureFigures::poseSpine(rig, pose, {1, 0, 2}, 0, 0, 0, 0);
  for (int bone = 0; bone < 3; ++bone) {
    EXPECT_EQ(pose.bones[bone], (BoneTransform{1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 2})) << bone;
  }
  DepartureFigures::poseSpine(rig, pose, {0, 0, 0}, 0.4f, 0.1f, 0.3f, 0.2f);
  // The pivot carried by the parent bone and the pivot turned by bone 1 itself must be the same
  // point, so the chain does not tear at the joint.
  const FigurePoint carried = applied(pose.bones[0], rig.bones[1].pivot);
  const FigurePoint lower = applied(pose.bones[1], rig.bones[1].pivot);
  EXPECT_NEAR(distance(carried, lower), 0.0f, 1e-6f) << "a bone turns about the pivot its parent carries";

  const FigurePoint within{0.15f, 1.15f, -0.45f};
  // A target within reach is met by the hand. One beyond reach leaves the hand over 1 short, but
  // the target is still stored.
  DepartureFigures::poseArm(rig, pose, 1, within, {0.1f, 0.9f, 0.3f});
  EXPECT_NEAR(distance(pose.handPoints[1], within), 0.0f, 1e-4f);
  const FigurePoint beyond{2, 1.3f, -2};
  DepartureFigures::poseArm(rig, pose, 0, beyond, {0, 1, 0});
  EXPECT_GT(distance(pose.handPoints[0], beyond), 1.0f);
  EXPECT_EQ(pose.handTargets[0], beyond);

  DepartureFigures::poseLegs(rig, pose);
  const BoneTransform identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  // After poseLegs, bones 8 and 9 are left as the identity.
  EXPECT_EQ(pose.bones[8], identity);
  EXPECT_EQ(pose.bones[9], identity);
  FigurePose rest;
  DepartureFigures::poseSpine(rig, rest, {0, 0, 0}, 0, 0, 0, 0);
  DepartureFigures::poseLegs(rig, rest);
  // With the rest spine, bone 6 matches bone 4 element for element. Joint 4 maps to itself, so the
  // ankle stays where the rig puts it.
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(rest.bones[4][i], rest.bones[6][i], 1e-5f) << "the leg turns rigidly";
  EXPECT_NEAR(distance(applied(rest.bones[6], rig.joints[4]), rig.joints[4]), 0.0f, 1e-5f) << "the ankle stays";
}

}  // namespace
}  // namespace lum
