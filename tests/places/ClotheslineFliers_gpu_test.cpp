// The Clothesline's fliers on the software graphics: a posed swallow close before the eye goes through the
// fliers' buffers (made twice, as a reopened record is), the flier pipeline and the homestead's fragment
// function, and lands where its pose puts it, lit; the picture about it stays as cleared.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "places/PlaceScreenTest.h"
#include "places/vol4/ClotheslinePosing.h"
#include "places/vol4/ClotheslineScene.h"
#include "places/vol4/FlierBuffers.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 90;

class ClotheslineFliersGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  ClotheslineFliersGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  std::array<float, 3> pixel(const testing::LinearPicture& picture, std::uint32_t x, std::uint32_t y) const {
    const std::size_t at = (std::size_t{y} * kWidth + x) * 4;
    return {picture[at], picture[at + 1], picture[at + 2]};
  }
};

// A world point in the homestead frame, where the swallows fly.
FlightVector homesteadOf(const FlightVector& p) {
  const float dx = p[0] + 1.799f, dz = p[2] + 3.087f;
  return {dx * 0.6427876f - dz * 0.7660444f - 2.55f, p[1], dx * 0.7660444f + dz * 0.6427876f};
}

TEST_F(ClotheslineFliersGpuTest, PosedSwallowIsDrawnWhereItFlies) {
  RenderDevice& gpu = device();
  ClotheslineSceneBlock block{};
  ClotheslineStreakWindow streaks;
  ClotheslineModel model;
  ClotheslineView view;
  view.aspect = float(kWidth) / float(kHeight);
  view.lineSkip = 0x200;  // no shadow look-up: the shadow map bound is only a stand-in
  fillClotheslineScene(block, model, view, streaks);

  // All three swallows 1.5 m before the eye and a little above it, flying across the view, seen from beneath.
  std::array<ClotheslineSwallow, 3> swallows{};
  for (ClotheslineSwallow& s : swallows) {
    s.position = homesteadOf({4.5814004f - 0.0963118f * 1.5f, 1.45f + 0.25f, 5.814703f - 0.9952218f * 1.5f});
    s.heading = {1.0f, 0.0f, 0.0f};
  }
  const BirdModel swallow = swallowModel();
  FlierBirds birds;
  ASSERT_TRUE(makeFlierBuffers(gpu, swallow, 3, birds));
  poseSwallows(birds.posed, swallow, swallows);
  // Made again, the record takes new buffers and keeps what was posed.
  const std::shared_ptr<Buffer> firstIndices = birds.indexBuffer;
  const PartEntries posed = birds.posed;
  ASSERT_TRUE(makeFlierBuffers(gpu, swallow, 3, birds));
  EXPECT_NE(birds.indexBuffer, firstIndices);
  EXPECT_EQ(birds.indexCount, 3u * 3u * 3804u);
  EXPECT_EQ(birds.posed, posed);

  auto pipeline = gpu.createPipeline("clotheslineSwallowVertex", "clotheslineHouseFragment", PixelFormat::RGBA16Float,
                                     true, false, false, false, 1);
  ASSERT_TRUE(pipeline);
  TextureDescription shadow = describePicture(4, 4, PixelFormat::Depth32Float);
  shadow.read = 1;
  std::shared_ptr<RenderTarget> shadowMap = gpu.createRenderTarget(shadow);
  ASSERT_TRUE(shadowMap);
  const testing::ScreenDepth depth = testing::makeScreenDepth(gpu, {kWidth, kHeight});
  ASSERT_TRUE(depth);

  ASSERT_TRUE(gpu.runNow([&](FramePasses& passes) {
    uploadBirds(birds, passes);
    PassDescription clearShadow;
    clearShadow.label = "the stand-in shadow";
    clearShadow.depth = {shadowMap.get(), LoadAction::Clear, StoreAction::Store, 1.0};
    passes.renderPass(clearShadow);
    PassDescription screen;
    screen.label = "the screen";
    ColorAttachment colour;
    colour.target = screen_.get();
    colour.load = LoadAction::Clear;
    screen.colorAttachments.push_back(colour);
    screen.depth = {depth.target.get(), LoadAction::Clear, StoreAction::DontCare, 1.0};
    screen.reads.push_back(shadowMap.get());
    std::unique_ptr<PassScope> scope = passes.renderPass(screen);
    ASSERT_TRUE(scope);
    ASSERT_TRUE(birds.ready);
    scope->setCullMode(EncodeScope::CullMode::None);
    scope->setUniforms(block.data(), sizeof block);
    scope->setDepthState(depth.states[1]);
    scope->setTexture(shadowMap->readView(), 0);
    scope->setPipeline(pipeline);
    scope->setVertexBuffer(birds.vertexBuffer, 6);
    scope->drawIndexedTriangles(birds.indexBuffer, birds.indexCount);
  }));
  const testing::LinearPicture picture = readHalves(*screen_);

  // The swallow's body is where the camera sees its place in the world, lit.
  const FlightVector at = {4.5814004f - 0.0963118f * 1.5f, 1.7f, 5.814703f - 0.9952218f * 1.5f};
  std::array<float, 4> clip{};
  for (int c = 0; c < 4; ++c) clip[c] = block[c] * at[0] + block[4 + c] * at[1] + block[8 + c] * at[2] + block[12 + c];
  const auto x = static_cast<std::uint32_t>((clip[0] / clip[3] + 1.0f) * 0.5f * kWidth);
  const auto y = static_cast<std::uint32_t>((1.0f - clip[1] / clip[3]) * 0.5f * kHeight);
  ASSERT_LT(x, kWidth);
  ASSERT_LT(y, kHeight);
  const std::array<float, 3> body = pixel(picture, x, y);
  EXPECT_GT(body[0] + body[1] + body[2], 0.02f);
  int covered = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const auto p = pixel(picture, x, y);
      if (p[0] + p[1] + p[2] > 0.0f) ++covered;
    }
  }
  // A bird of 21 cm seen nearly edge-on from just beneath, 1.5 m off: a small patch of the picture.
  EXPECT_GT(covered, 12);
  EXPECT_LT(covered, int(kWidth * kHeight / 16));
  for (const auto& corner : {pixel(picture, 0, 0), pixel(picture, kWidth - 1, kHeight - 1)}) {
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0.0f);
  }
}

}  // namespace
}  // namespace lum
