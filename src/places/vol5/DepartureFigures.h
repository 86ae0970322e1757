#pragma once
// The station hall's working figure and its pigeon, as far as they are built from closed forms: the figure's
// 16-bone rest rig with its elbows solved by the two-bone joint, the skin weights that bind each vertex to up to
// four bones, the per-frame posing of spine, arms and legs, and the pigeon's four cambered wing pieces.
#include <array>
#include <cstdint>
#include <vector>

#include "render/TriangleMesh.h"

namespace lum {

using FigurePoint = std::array<float, 3>;

struct FigureBone {
  FigurePoint pivot{};
  FigurePoint a{};  // the capsule the bone weights its vertices by, from a to b
  FigurePoint b{};
  float radius = 0;
  std::int32_t parent = -1;
};

struct FigureRig {
  static constexpr int kBones = 16;
  std::array<FigureBone, kBones> bones{};
  std::array<FigurePoint, kBones> joints{};
};

// Up to four bones a vertex, weights descending and summing to 1; empty entries hold bone 0 with weight 0.
struct SkinWeights {
  std::array<std::uint8_t, 4> bones{};
  std::array<float, 4> weights{};
};

// A rigid transform, row by row: three rotation entries then the translation.
using BoneTransform = std::array<float, 12>;
using Rotation = std::array<float, 9>;

struct FigurePose {
  std::array<BoneTransform, FigureRig::kBones> bones{};
  std::array<FigurePoint, 2> handTargets{};  // left, right
  std::array<FigurePoint, 2> handPoints{};   // where the posed hands are
};

namespace DepartureFigures {

FigureRig makeRig();
FigurePoint twoBoneJoint(const FigurePoint& root, const FigurePoint& target, float upper, float lower,
                         const FigurePoint& pole);
void skinWeights(const FigureRig& rig, const TriangleMesh& mesh, int slot, std::vector<SkinWeights>& out);

Rotation alignFrames(const FigurePoint& p1, const FigurePoint& s1, const FigurePoint& p2, const FigurePoint& s2);
void poseSpine(const FigureRig& rig, FigurePose& pose, const FigurePoint& position, float twist, float sideBend,
               float bend, float lean);
void poseArm(const FigureRig& rig, FigurePose& pose, int side, const FigurePoint& target,
             const FigurePoint& handleDirection);
void poseLegs(const FigureRig& rig, FigurePose& pose);

// One wing piece: 0 inner, 1 outer; side +1 builds it toward +x, -1 mirrors it.
void buildWing(TriangleMesh& mesh, int piece, int side);

}  // namespace DepartureFigures
}  // namespace lum
