/*
 * Fits a figure's collision capsules from its meshes. Each body bone gets a radius: the median
 * distance from its rig segment of the vertices that weight it most. Each tool mesh gets one or
 * two capsules sized from its axis-aligned bounding box. Both results are computed afresh on each
 * call, and nothing is kept between calls.
 */
#include "places/vol5/DepartureFigureCapsules.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// The largest of the four weights, the earlier on a tie, capped to the body's bones.
int strongestBone(const SkinWeights& skin) {
  int best = 0;
  for (int i = 1; i < 4; ++i) {
    if (skin.weights[std::size_t(i)] > skin.weights[std::size_t(best)]) best = i;
  }
  // A bone index past the rig is clamped to the last bone instead of reading beyond the array.
  return std::min(int(skin.bones[std::size_t(best)]), FigureRig::kBones - 1);
}

float distanceFromSegment(const FigurePoint& p, const FigurePoint& a, const FigurePoint& b) {
  const std::array<float, 3> ab{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const std::array<float, 3> ap{p[0] - a[0], p[1] - a[1], p[2] - a[2]};
  // The floor keeps a bone whose ends coincide from dividing by zero, and distances are then
  // measured from that single point.
  const float lengthSquared = std::max(ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2], 1e-10f);
  // t is p projected onto the bone as a fraction of its length, clamped so that points beyond
  // either end measure to that end.
  const float t = std::clamp((ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / lengthSquared, 0.0f, 1.0f);
  return std::hypot(ap[0] - t * ab[0], ap[1] - t * ab[1], ap[2] - t * ab[2]);
}

FigureCapsule capsuleAlong(int axis, const FigurePoint& least, const FigurePoint& most, const FigurePoint& centre,
                           float radius) {
  FigureCapsule capsule{centre, centre, radius};
  const auto a = std::size_t(axis);
  // Ends are inset by the radius so the rounded caps stay inside the box, but they never cross the
  // centre. On an axis from 0 to 1, radius 0.1 puts them at 0.1 and 0.9, and radius 0.6 puts both
  // at 0.5.
  capsule.from[a] = std::min(least[a] + radius, centre[a]);
  capsule.to[a] = std::max(most[a] - radius, centre[a]);
  return capsule;
}

}  // namespace

BoneRadii boneRadiiOf(const FigureRig& rig, std::span<const TriangleMesh> meshes,
                      std::span<const std::vector<SkinWeights>> skins) {
  std::array<std::vector<float>, FigureRig::kBones> distances;
  // Meshes and skins are paired by index. Extra entries on either side, and vertices without
  // weights, are skipped.
  for (std::size_t m = 0; m < meshes.size() && m < skins.size(); ++m) {
    const std::vector<RayVertex>& vertices = meshes[m].vertices;
    for (std::size_t v = 0; v < vertices.size() && v < skins[m].size(); ++v) {
      const int bone = strongestBone(skins[m][v]);
      const FigureBone& capsule = rig.bones[std::size_t(bone)];
      distances[std::size_t(bone)].push_back(distanceFromSegment(vertices[v].position, capsule.a, capsule.b));
    }
  }
  BoneRadii radii{};
  for (std::size_t bone = 0; bone < radii.size(); ++bone) {
    std::vector<float>& each = distances[bone];
    if (each.empty()) {
      // A bone that no vertex weights most keeps the rig's own radius.
      radii[bone] = rig.bones[bone].radius;
      continue;
    }
    // nth_element places the median without a full sort. With an even count it takes the upper of
    // the two middle values.
    const auto middle = each.begin() + std::ptrdiff_t(each.size() / 2);
    std::nth_element(each.begin(), middle, each.end());
    radii[bone] = *middle;
  }
  return radii;
}

std::vector<FigureCapsule> toolCapsulesOf(const FigurePartSet& tool) {
  std::vector<FigureCapsule> capsules;
  for (const TriangleMesh& mesh : tool.meshes) {
    if (mesh.vertices.empty()) continue;
    FigurePoint least{1e9f, 1e9f, 1e9f}, most{-1e9f, -1e9f, -1e9f};
    for (const RayVertex& vertex : mesh.vertices) {
      for (std::size_t a = 0; a < 3; ++a) {
        least[a] = std::min(least[a], vertex.position[a]);
        most[a] = std::max(most[a], vertex.position[a]);
      }
    }
    const FigurePoint extent{most[0] - least[0], most[1] - least[1], most[2] - least[2]};
    std::array<int, 3> order{0, 1, 2};
    // Axes are ranked longest first, and the stable sort keeps x before y before z when extents
    // are equal.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return extent[std::size_t(a)] > extent[std::size_t(b)]; });
    // The thinnest extent sets the thickness, so a flat mesh yields a radius of 0.
    const float radius = 0.5f * extent[std::size_t(order[2])];
    const FigurePoint centre{0.5f * (least[0] + most[0]), 0.5f * (least[1] + most[1]), 0.5f * (least[2] + most[2])};
    capsules.push_back(capsuleAlong(order[0], least, most, centre, radius));
    // A second capsule runs along the middle axis when that axis is at least 0.6 of the longest:
    // extents 1 and 0.7 give two capsules, while 1 and 0.5 give one.
    if (extent[std::size_t(order[1])] >= 0.6f * extent[std::size_t(order[0])]) {
      capsules.push_back(capsuleAlong(order[1], least, most, centre, radius));
    }
  }
  return capsules;
}

}  // namespace lum
