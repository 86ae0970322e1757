// The embers on the software graphics over a small fire: births uploaded and moved by the kernel, counted alive
// once a read-back lands, drawn as streaks above the fire where the camera sees it, and all gone once their lives
// are spent.
#include <gtest/gtest.h>

#include <memory>

#include "places/common/CampingFire.h"
#include "places/vol2/camping/CampingEmbers.h"
#include "places/vol2/camping/CampingRecords.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 160, kHeight = 90;
constexpr float kStep = 1.0f / 30;

class CampingEmbersGpuTest : public testing::ComputeDeviceTest {
 protected:
  void SetUp() override {
    ComputeDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    fire_ = CampingFire::create(device(), false, 16, 24, 16, 0.01f, 0.0f);
    embers_ = CampingEmbers::create(device(), 64);
    picture_ = device().createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    ASSERT_TRUE(fire_ && embers_ && picture_) << said();
    view_.width = kWidth;
    view_.height = kHeight;
    view_.pixelScale = kHeight * 1.5f / 480;
  }

  void TearDown() override {
    embers_.reset();
    fire_.reset();
    picture_.reset();
    ComputeDeviceTest::TearDown();
  }

  void frames(int count, bool draw) {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
        embers_->encodeStep(passes, *fire_, kStep, fire_->fireTime());
        if (draw) embers_->encodeDraw(passes, *picture_, view_, 1.0f / 60, 6.0f);
      })) << said();
    }
  }

  std::unique_ptr<CampingFire> fire_;
  std::unique_ptr<CampingEmbers> embers_;
  std::shared_ptr<RenderTarget> picture_;
  CampingView view_;
};

TEST_F(CampingEmbersGpuTest, EmbersFlyAboveTheFireAndDieOut) {
  EXPECT_EQ(embers_->liveCount(), 0u) << "nothing read back yet";
  embers_->spawn(40, 1.8f);
  frames(3, true);
  EXPECT_EQ(embers_->liveCount(), 40u);
  EXPECT_TRUE(embers_->births().born().empty()) << "births are uploaded by the step";

  const std::vector<float> picture = readHalves(*picture_);
  ASSERT_EQ(picture.size(), std::size_t{kWidth} * kHeight * 4);
  // The fire's base centre, the world's origin, lies about 75 rows down the picture, in the middle.
  double inside = 0, outside = 0, weightedRow = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const float* p = &picture[(std::size_t{y} * kWidth + x) * 4];
      const double light = p[0] + p[1] + p[2];
      EXPECT_GE(p[0], p[2]) << "embers glow red to yellow: " << x << "," << y;
      const bool nearFire = x > kWidth / 2 - 25 && x < kWidth / 2 + 25 && y > 5 && y < kHeight - 8;
      (nearFire ? inside : outside) += light;
      weightedRow += light * y;
    }
  }
  EXPECT_GT(inside, 0.5) << "the streaks are drawn above the fire";
  EXPECT_EQ(outside, 0.0) << "and nowhere else";
  EXPECT_LT(weightedRow / inside, 70.0) << "they rise from the fire's base";

  frames(180, false);
  EXPECT_EQ(embers_->liveCount(), 0u) << "every life is spent within six seconds";
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum
