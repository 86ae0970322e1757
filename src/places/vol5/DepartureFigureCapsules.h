#pragma once
// The capsules the traced hall shades the figures by, measured once from their meshes: each body bone's radius,
// the middle distance of the vertices that bone carries from its axis, and a capsule or two that each tool
// piece fits in, so that the hall darkens under the figures as they really stand.
#include <array>
#include <span>
#include <vector>

#include "places/vol5/DepartureFigureSets.h"
#include "places/vol5/DepartureFigures.h"
#include "places/vol5/DepartureLiveRecord.h"

namespace lum {

using BoneRadii = std::array<float, FigureRig::kBones>;

// For every vertex of the body's meshes (read with the skin of the same number), its bone is the one of largest
// weight, the earlier on a tie; each bone's radius is the median of its vertices' distances from its capsule's
// axis, and a bone that carries no vertex keeps the rig's radius.
BoneRadii boneRadiiOf(const FigureRig& rig, std::span<const TriangleMesh> meshes,
                      std::span<const std::vector<SkinWeights>> skins);

// A capsule along the longest side of each non-empty mesh's box, radius half its shortest side, and a second one
// crossing it along the middle side when that is at least 0.6 of the longest: flat pieces lie within both.
std::vector<FigureCapsule> toolCapsulesOf(const FigurePartSet& tool);

}  // namespace lum
