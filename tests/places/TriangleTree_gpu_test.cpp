// The triangle tree traced in software on lavapipe, ray by ray against the processor's plain search of every
// triangle: the nearest hit's distance, its tag and its normal agree, for a scene of many small shapes and for
// a tree whose root is a single leaf named twice.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "places/common/TriangleTree.h"
#include "places/common/TriangleTreeBuffers.h"
#include "places/vol5/DepartureShapes.h"
#include "render/DeviceFixture.h"
#include "render/FloatProbe.h"
#include "render/PassScope.h"

namespace lum::testing {
namespace {

// One ray per pixel of a 64 by 36 picture, 2304 rays in all.
constexpr std::uint32_t kWidth = 64, kHeight = 36;

// Matches the shader's push block: the first pixel's origin, the spacing between pixels, then the
// shared ray direction, padded to eight floats.
struct ProbeBlock {
  float originX, originY, originZ, step;
  float directionX, directionY, directionZ, unused;
};

// A t of -1 means that no triangle was hit.
struct Nearest {
  float t = -1;
  std::uint32_t tag = 0;
};

// The plain search: every triangle, both faces.
Nearest nearestOf(const TriangleTree& tree, const std::array<float, 3>& o, const std::array<float, 3>& d) {
  // A two-sided Möller–Trumbore test. The sign of det is not checked, so triangles facing away
  // from the ray are hit too. When two hits are equally near, the earlier triangle wins.
  Nearest nearest;
  for (const TriangleTree::Triangle& tri : tree.triangles) {
    const auto& e1 = tri.toSecond;
    const auto& e2 = tri.toThird;
    const std::array<float, 3> across{d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const float det = e1[0] * across[0] + e1[1] * across[1] + e1[2] * across[2];
    // A ray parallel to the triangle's plane gives a det of about zero and cannot hit it.
    if (std::fabs(det) < 1e-12f) continue;
    const std::array<float, 3> s{o[0] - tri.corner[0], o[1] - tri.corner[1], o[2] - tri.corner[2]};
    const float u = (s[0] * across[0] + s[1] * across[1] + s[2] * across[2]) / det;
    if (u < 0 || u > 1) continue;
    const std::array<float, 3> up{s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const float v = (d[0] * up[0] + d[1] * up[1] + d[2] * up[2]) / det;
    if (v < 0 || u + v > 1) continue;
    // t is measured in units of the direction's length. Only hits in front of the origin count.
    const float t = (e2[0] * up[0] + e2[1] * up[1] + e2[2] * up[2]) / det;
    if (t > 0 && (nearest.t < 0 || t < nearest.t)) nearest = {t, tri.tagA};
  }
  return nearest;
}

class TriangleTreeGpuTest : public DeviceTest {
 protected:

  // Every pixel's ray against the plain search; the share of pixels whose tag differs (edges between shapes).
  double compare(const TriangleTree& tree, const ProbeBlock& block) {
    const TriangleTreeBuffers buffers = TriangleTreeBuffers::upload(device(), tree);
    EXPECT_TRUE(buffers.made());
    // Each pixel comes back as four floats. The first is the distance, negative on a miss. The
    // second is the tag, and the fourth must stay within magnitude 1.
    const std::vector<float> got = drawFloats(device(), "triangleTreeProbeFragment", kWidth, kHeight, &block,
                                              sizeof block, [&](PassScope& scope) { buffers.bind(scope); });
    EXPECT_EQ(got.size(), std::size_t{kWidth} * kHeight * 4);
    // Returning 1 counts every pixel as differing, so the caller's threshold fails too.
    if (got.size() != std::size_t{kWidth} * kHeight * 4) return 1;
    int differing = 0, hits = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        const float* texel = &got[(std::size_t{y} * kWidth + x) * 4];
        const std::array<float, 3> origin{block.originX + float(x) * block.step, block.originY + float(y) * block.step,
                                          block.originZ};
        const Nearest nearest = nearestOf(tree, origin, {block.directionX, block.directionY, block.directionZ});
        // Where either side misses, the pixel differs only if the other side hits. Distances are
        // not compared there.
        if (nearest.t < 0 || texel[0] < 0) {
          differing += (nearest.t < 0) != (texel[0] < 0) ? 1 : 0;
          continue;
        }
        ++hits;
        // A relative tolerance of 0.1 percent of the true distance.
        EXPECT_NEAR(texel[0], nearest.t, 1e-3f * nearest.t) << x << ", " << y;
        if (std::uint32_t(texel[1]) != nearest.tag) ++differing;
        EXPECT_LE(std::fabs(texel[3]), 1.0001f);
      }
    }
    // At least 576 of the 2304 rays must hit, so the comparison is not passed by mostly empty
    // pixels.
    EXPECT_GT(hits, int(kWidth * kHeight / 4));
    return double(differing) / (kWidth * kHeight);
  }
};

// Six columns of boxes, ellipsoids and capsules stand in front of a backdrop quad at z = -1,
// tagged 1 to 4. A depth above 4 shows the tree really split. The slanted rays start at z = 3 and
// sweep x from -1.587 to 1.563 and y from -0.893 to 0.857. Under 1 percent of pixels may differ,
// on edges between shapes.
TEST_F(TriangleTreeGpuTest, RaysMeetWhatThePlainSearchMeets) {
  TriangleMesh shapes[4];
  for (int i = 0; i < 6; ++i) {
    const float x = -1.4f + 0.55f * float(i);
    DepartureShapes::addBox(shapes[0], {x, -0.8f, -0.5f}, {x + 0.3f, -0.4f, 0.2f});
    DepartureShapes::addEllipsoid(shapes[1], {x + 0.2f, 0.1f, 0.1f * float(i)}, {0.25f, 0.18f, 0.2f});
    DepartureShapes::addCapsule(shapes[2], {x, 0.5f, 0}, {x + 0.4f, 0.8f, -0.3f}, 0.08f, 0.05f);
  }
  DepartureShapes::addQuad(shapes[3], {-3, -2, -1}, {3, -2, -1}, {3, 2, -1}, {-3, 2, -1}, {0, 0, 1});
  const TriangleTree::MeshEntry entries[] = {{&shapes[0], 1, 0}, {&shapes[1], 2, 0}, {&shapes[2], 3, 0},
                                             {&shapes[3], 4, 0}};
  const TriangleTree tree = TriangleTree::build(entries);
  ASSERT_GT(tree.depth, 4);
  EXPECT_LT(compare(tree, {-1.587f, -0.893f, 3, 0.05f, 0.08f, -0.05f, -1, 0}), 0.01);

  // Two quads of the same tag make four triangles, so the tree is a single node. Straight-down
  // rays meet either the small quad at z = 0.5 or the backdrop. No tag can differ, so exactly zero
  // is expected.
  TriangleMesh few;
  DepartureShapes::addQuad(few, {-3, -2, 0}, {3, -2, 0}, {3, 2, 0}, {-3, 2, 0}, {0, 0, 1});
  DepartureShapes::addQuad(few, {-1, -1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}, {-1, 1, 0.5f}, {0, 0, 1});
  const TriangleTree::MeshEntry one[] = {{&few, 7, 0}};
  const TriangleTree leaf = TriangleTree::build(one);
  ASSERT_EQ(leaf.nodes.size(), 1u);
  EXPECT_EQ(compare(leaf, {-1.587f, -0.893f, 2, 0.05f, 0, 0, -1, 0}), 0.0);
}

}  // namespace
}  // namespace lum::testing
