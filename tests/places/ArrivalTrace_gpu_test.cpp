// The 1906 arrival's crowd traced in software on lavapipe, through the tree over the frame's placed shapes and
// each shape's own tree, ray by ray against the processor's plain search of every placed face: the nearest
// hit's distance and the placed shape it belongs to agree.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "places/vol5/ArrivalScene.h"
#include "places/vol5/ArrivalShapes.h"
#include "render/DeviceFixture.h"
#include "render/FloatProbe.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"

namespace lum::testing {
namespace {

// Each texel is one ray, so 64 × 36 gives 2304 rays; the hit floor checked at the end is a third
// of these, 768.
constexpr std::uint32_t kWidth = 64, kHeight = 36;

// The probe starts texel (x, y)'s ray at origin + (x·step, y·step, 0). With the values used below,
// texel (10, 4) starts at (-1.1, 0.5, -1).
struct ProbeBlock {
  std::array<float, 4> origin;  // the first ray's start and the step between rays
  std::array<float, 4> direction;
};

using Float3 = std::array<float, 3>;

// Applies the 3×4 placement with weight w. With w = 1 a corner takes the translation column; with
// w = 0 an edge vector only turns and scales.
Float3 placedPoint(const ArrivalPlacement& m, const Float3& p, float w) {
  Float3 out{};
  for (std::size_t r = 0; r < 3; ++r) out[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3] * w;
  return out;
}

// t = -1 means no hit; placed is an index into scene.sorted() and counts only when t >= 0.
struct Nearest {
  float t = -1;
  std::uint32_t placed = 0;
};

// Every face of every placed shape whose world box the ray meets, in world space.
Nearest nearestOf(const ArrivalScene& scene, const ArrivalTree& shapes, const Float3& o, const Float3& d) {
  Nearest nearest;
  // Boxes are read with the same index as sorted(), one box per placed shape.
  const ArrivalFrameTree& tree = scene.tree();
  for (std::size_t i = 0; i < scene.sorted().size(); ++i) {
    const ArrivalBox& box = tree.boxes[i];
    // Since every ray here is parallel to z, testing the x and y extents is enough. Faces behind
    // the start are dropped later by t > 0.
    if (box.valid == 0 || o[0] < box.least[0] || o[0] > box.most[0] || o[1] < box.least[1] || o[1] > box.most[1])
      continue;  // the rays run along +z only
    const ArrivalPlacedShape& placed = scene.sorted()[i];
    const ArrivalTree::MeshRecord& mesh = shapes.records[placed.shape];
    for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
      const TriangleTree::Triangle& face = shapes.faces[mesh.firstFace + f];
      const Float3 p = placedPoint(placed.placement, face.corner, 1);
      const Float3 e1 = placedPoint(placed.placement, face.toSecond, 0);
      const Float3 e2 = placedPoint(placed.placement, face.toThird, 0);
      // This is the ray–triangle test, worked for corner (0,0,5), e1 (1,0,0), e2 (0,1,0), o
      // (0.2,0.3,-1), d (0,0,1): across = (-1,0,0) and det = -1.
      const Float3 across{d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
      const float det = e1[0] * across[0] + e1[1] * across[1] + e1[2] * across[2];
      // A near-zero det means the ray runs in the face's plane and cannot cross it.
      if (std::fabs(det) < 1e-14f) continue;
      const Float3 s{o[0] - p[0], o[1] - p[1], o[2] - p[2]};
      // In the example, s = (0.2,0.3,-6), so u = -0.2 / -1 = 0.2, inside 0..1.
      const float u = (s[0] * across[0] + s[1] * across[1] + s[2] * across[2]) / det;
      if (u < 0 || u > 1) continue;
      const Float3 up{s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
      // In the example, up = (0,-6,-0.3), so v = 0.3 and u + v = 0.5, still inside the face.
      const float v = (d[0] * up[0] + d[1] * up[1] + d[2] * up[2]) / det;
      if (v < 0 || u + v > 1) continue;
      // In the example, t = -6 / -1 = 6, the distance from z = -1 to the face at z = 5, since d
      // has unit length.
      const float t = (e2[0] * up[0] + e2[1] * up[1] + e2[2] * up[2]) / det;
      // Only a strictly nearer hit replaces the kept one, so on a tie the earlier placed shape in
      // sorted order wins.
      if (t > 0 && (nearest.t < 0 || t < nearest.t)) nearest = {t, std::uint32_t(i)};
    }
  }
  return nearest;
}

class ArrivalTraceGpuTest : public DeviceTest {};

TEST_F(ArrivalTraceGpuTest, RaysThroughTheCrowdMeetWhatThePlainSearchMeets) {
  ArrivalTree shapes;
  std::array<std::uint32_t, 12> numbers{};
  // numbers[k] is whatever number addMesh gave shape k; compose reads these numbers together with
  // shapes.records.
  for (std::uint32_t k = 0; k < 12; ++k) numbers[k] = shapes.addMesh(ArrivalShapes::make(k));
  ArrivalCrowd crowd;
  crowd.fill();
  // Every third figure (0, 3, 6, …) is lifted, so both the raised and unraised poses are traced.
  for (int k = 0; k < crowd.count; k += 3) crowd.figures[std::size_t(k)].lift = 1;  // hats off, hands waving
  ArrivalScene scene;
  scene.compose(crowd, 1.5, numbers, shapes.records);

  // The one frame buffer holds the scene's bytes; it is bound three times below, at the scene's
  // node, leaf-order and shape-record offsets.
  const auto frame = device().createBuffer(scene.bytes().data(), scene.bytes().size());
  const auto nodes = device().createBuffer(shapes.nodes.data(), shapes.nodes.size() * sizeof shapes.nodes[0]);
  const auto faces = device().createBuffer(shapes.faces.data(), shapes.faces.size() * sizeof shapes.faces[0]);
  ASSERT_TRUE(frame && nodes && faces);
  const std::uint32_t nodeCount = std::uint32_t(scene.tree().nodes.size());
  // With a step of 0.05, x runs from -1.6 to 1.55 over 64 columns and y runs from 0.3 to 2.05 over
  // 36 rows, all starting at z = -1.
  const ProbeBlock block{{-1.6f, 0.3f, -1, 0.05f}, {0, 0, 1, 0}};
  const std::vector<float> got =
      drawFloats(device(), "arrivalTraceProbeFragment", kWidth, kHeight, &block, sizeof block, [&](PassScope& scope) {
        scope.setFragmentBufferAt(frame, ArrivalScene::kNodesAt, 5);
        scope.setFragmentBufferAt(frame, ArrivalScene::kLeafOrderAt, 6);
        scope.setFragmentBufferAt(frame, ArrivalScene::kShapeRecordsAt, 7);
        scope.setFragmentBytes(&nodeCount, sizeof nodeCount, 8);
        scope.setFragmentBuffer(nodes, 9);
        scope.setFragmentBuffer(faces, 10);
      });
  // Each texel holds four floats: texel[0] is the hit distance, negative on a miss, and texel[1]
  // is the placed index.
  ASSERT_EQ(got.size(), std::size_t{kWidth} * kHeight * 4);
  int hits = 0, differing = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const float* texel = &got[(std::size_t{y} * kWidth + x) * 4];
      // This must match the probe's own ray formula, or the two searches would trace different
      // rays.
      const Float3 origin{block.origin[0] + float(x) * block.origin[3], block.origin[1] + float(y) * block.origin[3],
                          block.origin[2]};
      const Nearest nearest = nearestOf(scene, shapes, origin, {0, 0, 1});
      // When only one side misses, that counts as a difference; when both miss, nothing is
      // counted.
      if (nearest.t < 0 || texel[0] < 0) {
        differing += (nearest.t < 0) != (texel[0] < 0) ? 1 : 0;
        continue;
      }
      ++hits;
      // The tolerance is relative: a hit at t = 6 may be off by 0.006.
      EXPECT_NEAR(texel[0], nearest.t, 1e-3f * nearest.t) << x << ", " << y;
      differing += std::uint32_t(texel[1]) != nearest.placed ? 1 : 0;
    }
  }
  EXPECT_GT(hits, int(kWidth * kHeight / 3));
  // 1% of 2304 is 23.04, so at most 23 rays may disagree.
  EXPECT_LT(double(differing) / (kWidth * kHeight), 0.01) << "only grazing rays along shared edges may differ";
}

}  // namespace
}  // namespace lum::testing
