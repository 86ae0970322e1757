// The 1906 arrival's crowd as the eye sees it, on lavapipe: the pair that reads the triangle's number from the
// graphics and the carried pair see the same placed shapes and the same triangles, and the crowd fills the
// lower part of the view while the sky above the heads stays empty.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "places/vol5/ArrivalLight.h"
#include "places/vol5/ArrivalScene.h"
#include "places/vol5/ArrivalSeenPass.h"
#include "places/vol5/ArrivalShapes.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum::testing {
namespace {

// Every picture is 160 by 90, and rowsOf copies this many texels per row.
constexpr std::uint32_t kWidth = 160, kHeight = 90;

// Per pixel, the seen shape number and its triangle number, read back from the two colour targets.
struct Seen {
  std::vector<std::uint32_t> shapes;
  std::vector<std::uint16_t> triangles;
};

class ArrivalSeenGpuTest : public DeviceTest {
 protected:
  // Gathers the twelve shapes in order, fills the crowd, raises every fourth person (0, 4, 8 and
  // on) fully, and composes the scene at beat 2.25.
  void SetUp() override {
    DeviceTest::SetUp();
    ArrivalShapeGatherer gatherer(tree_, rows_, total_, success_, lists_);
    for (std::uint32_t k = 0; k < 12; ++k) numbers_[k] = std::uint32_t(gatherer.add(ArrivalShapes::make(k)));
    crowd_.fill();
    for (int k = 0; k < crowd_.count; k += 4) crowd_.figures[std::size_t(k)].lift = 1;
    scene_.compose(crowd_, 2.25, numbers_, tree_.records);
  }

  template <typename T>
  static std::vector<T> rowsOf(const PixelsBack& back) {
    std::vector<T> texels(std::size_t{kWidth} * kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y)
      std::memcpy(texels.data() + std::size_t{y} * kWidth, back.pixels.data() + std::size_t{y} * back.rowBytes,
                  kWidth * sizeof(T));
    return texels;
  }

  // Draws the composed scene once with the named or carried pipeline and reads both colour targets
  // back; any failed creation adds a failure and returns empty vectors, which the test's size
  // checks then catch.
  Seen draw(bool carried) {
    const ArrivalSeenPipeline seen = ArrivalSeenPipeline::make(device(), carried);
    EXPECT_EQ(seen.carried, carried);
    const ArrivalShapeBuffers shapes = ArrivalShapeBuffers::upload(device(), lists_, rows_, tree_);
    const auto frame = device().createBuffer(scene_.bytes().data(), scene_.bytes().size());
    const auto depthState = device().createCompareState(1, true);
    auto target = [&](PixelFormat format) {
      return device().createRenderTarget(describePicture(kWidth, kHeight, format));
    };
    const auto seenPicture = target(PixelFormat::R32Uint), side = target(PixelFormat::R16Uint),
               depth = target(PixelFormat::Depth32Float);
    if (!seen.pipeline || !shapes.made() || !frame || !depthState || !seenPicture || !side || !depth) {
      ADD_FAILURE() << "the seen pass could not be made ready: " << said();
      return {};
    }
    // The frame block uses the picture's aspect and height and the same beat, 2.25, that the scene
    // was composed at, with skip 0.
    const auto block = ArrivalLight::frameBlock(float(kWidth) / kHeight, kHeight, 2.25, 0);
    std::shared_ptr<PixelsBack> shapesBack, sideBack;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      std::unique_ptr<PassScope> scope =
          passes.renderPass(arrivalSeenPassDescription({seenPicture.get(), side.get(), depth.get()}));
      ASSERT_TRUE(scope);
      arrivalDrawSeen(*scope, seen, depthState, shapes, rows_, frame, block.data(), block.size(), scene_.starts());
      // The pass scope is closed before the read-backs are queued.
      scope.reset();
      shapesBack = passes.readBack(*seenPicture, PixelRect{});
      sideBack = passes.readBack(*side, PixelRect{});
    }));
    if (!shapesBack || !sideBack) return {};
    return {rowsOf<std::uint32_t>(*shapesBack), rowsOf<std::uint16_t>(*sideBack)};
  }

  ArrivalTree tree_;
  ArrivalShapeGatherer::Rows rows_{};
  std::uint64_t total_ = 0;
  bool success_ = true;
  ArrivalShapeLists lists_;
  std::array<std::uint32_t, 12> numbers_{};
  ArrivalCrowd crowd_;
  ArrivalScene scene_;
};

// A pixel counts as the same when both pipelines see the same shape number and, wherever a shape
// is seen, the same triangle.
TEST_F(ArrivalSeenGpuTest, TheCarriedPairSeesTheSameSurfaces) {
  const Seen named = draw(false);
  const Seen carried = draw(true);
  ASSERT_EQ(named.shapes.size(), std::size_t{kWidth} * kHeight);
  ASSERT_EQ(carried.shapes.size(), named.shapes.size());
  int same = 0, crowd = 0;
  for (std::size_t i = 0; i < named.shapes.size(); ++i) {
    same +=
        named.shapes[i] == carried.shapes[i] && (named.shapes[i] == 0 || named.triangles[i] == carried.triangles[i]);
    // A nonzero shape number counts as crowd, and no number may exceed the count of sorted shapes.
    crowd += named.shapes[i] != 0;
    ASSERT_LE(named.shapes[i], scene_.sorted().size());
  }
  EXPECT_GE(same, int(named.shapes.size()) - 2) << "a tie in depth may fall either way";
  // The crowd must cover more than a quarter of the view but not all of it, and less than half of
  // the top row, y = 0.
  EXPECT_GT(crowd, int(named.shapes.size() / 4));
  EXPECT_LT(crowd, int(named.shapes.size()));
  int topRowCrowd = 0;
  for (std::uint32_t x = 0; x < kWidth; ++x) topRowCrowd += named.shapes[x] != 0;
  EXPECT_LT(topRowCrowd, int(kWidth / 2)) << "the sky shows above the heads";
}

}  // namespace
}  // namespace lum::testing
