// The volume-sampled mesh bake run for real on the software graphics with the test kernels' shapes: a ball
// inside its box comes out a closed mesh on the ball's surface with outward normals, a ball its box cuts stops
// with the count of its inside face samples, and a shape with no inside comes out empty.
#include "places/common/VolumeMeshBake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "render/ComputeFixture.h"
#include "render/FramePasses.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

// The box runs from -1 to 1 on each axis with a step of 0.1, which gives 21 samples per axis, the
// same grid the cut-ball test recounts by hand.
constexpr VolumeShape kTestBox{"test ball", {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}, 0.1f};
constexpr VolumeBakeWords kWords{"BakeTest 1.0", "a test shape, sampled", "a test shape, its normals", "ball",
                                 "the test"};
// These kinds go through boxGrid to pick the kernels' test shape: a whole ball, a ball that
// crosses the box, and a shape with no inside.
constexpr std::uint32_t kBall = 0, kCutBall = 1, kNothing = 2;

class VolumeMeshBakeGpuTest : public testing::ComputeDeviceTest {
 protected:
  // If the base SetUp failed fatally, the device cannot be used, so the method returns before
  // making kernels. Both kernels must exist for any bake to run.
  void SetUp() override {
    ComputeDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    sample_ = device().makeKernel("kernelsVolumeSample");
    normal_ = device().makeKernel("kernelsVolumeNormal");
    ASSERT_TRUE(sample_ && normal_);
  }
  // The kernel pipelines are dropped before the base fixture's TearDown runs.
  void TearDown() override {
    sample_.reset();
    normal_.reset();
    ComputeDeviceTest::TearDown();
  }

  // Bakes the test shape `kind`; answers whether it succeeded and what it said.
  std::pair<bool, std::string> bake(std::uint32_t kind, BakedMesh& mesh) {
    ::testing::internal::CaptureStderr();
    // Capturing stderr around the whole bake lets each test compare the exact message it expects.
    const bool baked = bakeVolumeMesh(device(), sample_, normal_, kWords, kTestBox.name, boxGrid(kTestBox, kind), mesh);
    return {baked, ::testing::internal::GetCapturedStderr()};
  }

  // The read-back runs at once through runNow. A missing or unready result gives an empty vector,
  // so the callers' size checks fail instead of reading nothing.
  std::vector<std::uint8_t> bytesOf(const std::shared_ptr<Buffer>& buffer) {
    std::shared_ptr<BytesBack> back;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) { back = passes.readBack(*buffer); }));
    return back && back->ready ? back->bytes : std::vector<std::uint8_t>{};
  }

  std::shared_ptr<KernelPipeline> sample_;
  std::shared_ptr<KernelPipeline> normal_;
};

TEST_F(VolumeMeshBakeGpuTest, ABallInsideItsBoxIsAClosedMeshWithOutwardNormals) {
  BakedMesh mesh;
  const auto [baked, said] = bake(kBall, mesh);
  ASSERT_TRUE(baked) << said;
  EXPECT_TRUE(said.empty()) << said;
  ASSERT_GT(mesh.indexCount, 0u);
  EXPECT_EQ(mesh.indexCount % 3, 0u);

  const std::vector<std::uint8_t> indexBytes = bytesOf(mesh.indices);
  // The index buffer may be longer than indexCount 32-bit words, so only the first indexCount
  // words are copied.
  ASSERT_GE(indexBytes.size(), mesh.indexCount * 4u);
  std::vector<std::uint32_t> corners(mesh.indexCount);
  std::memcpy(corners.data(), indexBytes.data(), corners.size() * 4);
  const std::vector<std::uint8_t> vertexBytes = bytesOf(mesh.vertices);
  ASSERT_EQ(vertexBytes.size() % sizeof(VolumeMeshVertex), 0u);
  std::vector<VolumeMeshVertex> vertices(vertexBytes.size() / sizeof(VolumeMeshVertex));
  std::memcpy(vertices.data(), vertexBytes.data(), vertexBytes.size());
  // The reported byte count must equal the whole vertex buffer plus the used index words.
  EXPECT_EQ(mesh.bytes, vertexBytes.size() + corners.size() * 4);

  // Each edge is keyed by its sorted corner pair, so a→b and b→a count as one edge. A tetrahedron,
  // for example, has 4 triangles and 6 edges, each of them counted 2.
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
  for (std::size_t t = 0; t < corners.size(); t += 3) {
    for (int e = 0; e < 3; ++e) {
      const std::uint32_t a = corners[t + e], b = corners[t + (e + 1) % 3];
      // Every corner is checked against the vertex count before its edge is counted.
      ASSERT_LT(std::max(a, b), vertices.size());
      ++edges[{std::min(a, b), std::max(a, b)}];
    }
  }
  std::size_t open = 0;
  for (const auto& [edge, triangles] : edges) open += triangles != 2;
  EXPECT_EQ(open, 0u) << "every edge of a closed mesh is in two triangles";

  for (const VolumeMeshVertex& v : vertices) {
    const float x = v.position[0], y = v.position[1], z = v.position[2];
    const float r = std::sqrt(x * x + y * y + z * z);
    ASSERT_NEAR(r, 0.6f, 0.05f);
    // The dot product divided by r is the normal's length times its cosine to the radius, so a
    // value above 0.98 needs a normal pointing outward.
    const float outward = (v.normal[0] * x + v.normal[1] * y + v.normal[2] * z) / r;
    ASSERT_GT(outward, 0.98f) << "the normal kernel wrote an outward unit normal";
  }
}

TEST_F(VolumeMeshBakeGpuTest, ABallItsBoxCutsStopsWithItsInsideFaceSamples) {
  // Counted here from the grid: face samples closer to the centre than the ball's radius of 1.3.
  std::size_t inside = 0;
  // The face samples are those with any index at 0 or 20. Corner (-1,-1,-1) lies about 1.732 from
  // the centre, so it is outside; face centre (0,0,-1) lies at 1, so it is inside. The 1e-4 margin
  // leaves out samples at about 1.3.
  for (int k = 0; k <= 20; ++k) {
    for (int j = 0; j <= 20; ++j) {
      for (int i = 0; i <= 20; ++i) {
        const bool face = i == 0 || i == 20 || j == 0 || j == 20 || k == 0 || k == 20;
        const double x = -1 + 0.1 * i, y = -1 + 0.1 * j, z = -1 + 0.1 * k;
        if (face && std::sqrt(x * x + y * y + z * z) < 1.3 - 1e-4) ++inside;
      }
    }
  }
  ASSERT_GT(inside, 0u);
  BakedMesh mesh;
  const auto [baked, said] = bake(kCutBall, mesh);
  // The cut ball must fail with the hand count in its message and leave no vertex buffer behind.
  EXPECT_FALSE(baked);
  EXPECT_EQ(said, "BakeTest 1.0: THE test ball's BOX CUTS IT: " + std::to_string(inside) +
                      " samples on the box's faces are inside the ball, so its mesh would be open.  Widen its box "
                      "in the test.\n");
  EXPECT_FALSE(mesh.vertices);
}

TEST_F(VolumeMeshBakeGpuTest, AShapeWithNoInsideComesOutEmpty) {
  BakedMesh mesh;
  // An empty shape fails with its own message and no indices.
  const auto [baked, said] = bake(kNothing, mesh);
  EXPECT_FALSE(baked);
  EXPECT_EQ(said, "BakeTest 1.0: the test ball came out empty.\n");
  EXPECT_EQ(mesh.indexCount, 0u);
}

}  // namespace
}  // namespace lum
