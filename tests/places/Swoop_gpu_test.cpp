// Swoop drawn on the software graphics at a small size into a screen pass with a depth buffer: the ribbons in
// silence and with sound, and the surface of revolution when a stage is forced.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "places/PlaceScreenTest.h"
#include "places/vol1/SwoopEffect.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 90;

using Picture = std::vector<float>;

class SwoopGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  SwoopGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    options_.validation = true;
    PlaceScreenTest::SetUp();
    if (HasFatalFailure()) return;
    depth_ = testing::makeScreenDepth(*device_, {kWidth, kHeight});
    ASSERT_TRUE(depth_);
  }

  void TearDown() override {
    unsetenv("LUM_SWOOP_MODE");
    effect_.reset();
    depth_ = {};
    PlaceScreenTest::TearDown();
  }

  void open() {
    effect_ = std::make_unique<SwoopEffect>();
    ASSERT_TRUE(effect_->create(context_));
  }

  // `count` frames a 30th of a second apart, loud or silent; the last drawn and read back.
  Picture run(int count, bool loud) {
    for (int n = 0; n < count; ++n) {
      seconds_ += 1.0 / 30;
      FrameUniforms uniforms{};
      uniforms.aspect = static_cast<float>(kWidth) / kHeight;
      uniforms.low = uniforms.mid = uniforms.high = loud ? 0.05f : 0;
      Hearing hearing;
      hearing.dt = 1.0 / 30;
      hearing.seconds = seconds_;
      hearing.width = kWidth;
      hearing.height = kHeight;
      hearing.uniforms = &uniforms;
      effect_->hear(hearing);
      watched_ = effect_->frameWatchers().size();
      // Frames not drawn complete at once, as the host hands their copies back.
      if (n + 1 < count) {
        for (const auto& buffer : effect_->frameWatchers()) buffer->frameCompleted();
      }
    }
    testing::PlaceFrameOptions options;
    options.depth = &depth_;
    options.clearColour = ground_;
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, *effect_, *screen_, {kWidth, kHeight}, options));
    return readHalves(*screen_);
  }

  testing::ScreenDepth depth_;
  std::array<double, 4> ground_{};
  std::unique_ptr<SwoopEffect> effect_;
  double seconds_ = 0;
  std::size_t watched_ = 0;
};

TEST_F(SwoopGpuTest, RibbonsGlowAndLoudnessSpeedsAndEnlargesThem) {
  open();
  const Picture silent = run(20, false);
  EXPECT_EQ(effect_->historyCount(), 20);
  EXPECT_EQ(effect_->ribbonCount(), 20u * 127 * 6);
  EXPECT_EQ(watched_, 1u);
  EXPECT_GT(testing::greenSpread(silent), 0.05) << "glowing ribbons on a dark ground";
  seconds_ = 0;
  open();
  const Picture loud = run(20, true);
  EXPECT_GT(testing::meanDifference(silent, loud), 1e-3);
}

// The ribbons add their glow to what lies under them, so the faded past selves tint the live navy ground and never
// cut dark fins into it.
TEST_F(SwoopGpuTest, RibbonsOnlyEverBrightenTheGround) {
  ground_ = {0.0039, 0.0075, 0.0222, 1.0};
  open();
  const Picture picture = run(40, false);
  ASSERT_EQ(effect_->historyCount(), 40);
  ASSERT_GT(testing::greenSpread(picture), 0.05) << "the ribbons were drawn";
  constexpr float kHalfStep = 1e-4f;
  int darker = 0;
  for (std::size_t at = 0; at + 3 < picture.size(); at += 4) {
    for (std::size_t channel = 0; channel < 3; ++channel) {
      if (picture[at + channel] < static_cast<float>(ground_[channel]) - kHalfStep) {
        ++darker;
        break;
      }
    }
  }
  EXPECT_EQ(darker, 0) << "pixels darker than the ground, of " << kWidth * kHeight;
}

TEST_F(SwoopGpuTest, AForcedSurfaceIsDrawnLitInPlaceOfTheRibbons) {
  setenv("LUM_SWOOP_MODE", "surface", 1);
  open();
  const Picture surface = run(3, false);
  EXPECT_EQ(effect_->shape().stage, 4);
  EXPECT_EQ(effect_->ribbonCount(), 0u);
  EXPECT_EQ(effect_->surfaceCount(), 127u * 96 * 6 + 72);
  EXPECT_EQ(watched_, 1u);
  EXPECT_GT(testing::greenSpread(surface), 0.1);
  EXPECT_EQ(effect_->historyCount(), 0) << "no history grows under a surface";
}

TEST(SwoopCreate, RefusesWithoutADevice) {
  SwoopEffect effect;
  EXPECT_FALSE(effect.create(EffectContext{}));
}

}  // namespace
}  // namespace lum
