// The Braid drawn on the software graphics at a small size: its strands added over the feedback of the previous
// picture, in silence and with sound and beats, paused, and after a resize.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "hearing/Heard.h"
#include "places/PlaceScreenTest.h"
#include "places/vol1/BraidEffect.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 90;

using Picture = std::vector<float>;

class BraidGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  BraidGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    options_.validation = true;
    PlaceScreenTest::SetUp();
    if (HasFatalFailure()) return;
    open();
  }

  void TearDown() override {
    effect_.reset();
    PlaceScreenTest::TearDown();
  }

  void open() {
    effect_ = std::make_unique<BraidEffect>();
    seconds_ = 0;
    ASSERT_TRUE(effect_->create(context_));
  }


  // One frame a 30th of a second on: loud frames carry a swinging waveform and a beat with a kick.
  Picture frame(bool loud, bool paused = false, std::uint32_t width = kWidth, std::uint32_t height = kHeight) {
    seconds_ += 1.0 / 30;
    FrameUniforms uniforms{};
    uniforms.time = static_cast<float>(seconds_);
    uniforms.aspect = static_cast<float>(width) / static_cast<float>(height);
    std::vector<float> wave(1024);
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = loud ? 0.8f * std::sin(0.004f * static_cast<float>(i)) : 0;
    Heard heard;
    heard.kickStrength = loud ? 5 : 0;
    heard.tempoConfidence = loud ? 1 : 0;
    Hearing hearing;
    hearing.wave = wave;
    hearing.dt = 1.0 / 30;
    hearing.seconds = seconds_;
    hearing.paused = paused;
    hearing.trackerPulsed = loud;
    hearing.width = width;
    hearing.height = height;
    hearing.aspect = uniforms.aspect;
    hearing.uniforms = &uniforms;
    hearing.heard = &heard;
    effect_->hear(hearing);
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, *effect_, *screen_, {width, std::max(height, 1u)},
                                        [&] { return effect_->canvasStage().target(false).get(); }));
    // The frame has completed: its copies of the per-frame buffers go back, as the host gives them back.
    for (const auto& buffer : effect_->frameWatchers()) buffer->frameCompleted();
    return readHalves(*screen_);
  }

  float word(std::size_t offset) const { return testing::floatAt(effect_->uniforms(), offset); }

  std::unique_ptr<BraidEffect> effect_;
  double seconds_ = 0;
};

TEST_F(BraidGpuTest, StrandsDrawAndSoundMovesThem) {
  const Picture first = frame(false);
  EXPECT_GT(testing::greenSpread(first), 0.05) << "glowing strands over a dark ground";
  EXPECT_EQ(word(88), 0.0f) << "no previous picture to feed back on yet";
  EXPECT_EQ(effect_->frameWatchers().size(), 2u) << "both poses uploaded";
  EXPECT_NEAR(word(84), std::pow(0.982f, 2.0f), 1e-6f);
  ASSERT_TRUE(effect_->depthTarget());
  EXPECT_EQ(effect_->depthTarget()->description().width, kWidth);
  frame(false);
  const Picture silent = frame(false);
  EXPECT_EQ(word(88), 1.0f) << "a shown picture now feeds back";

  open();
  frame(true);
  frame(true);
  const Picture loud = frame(true);
  EXPECT_GT(effect_->strands().energy(), 0.3f);
  EXPECT_GT(testing::meanDifference(silent, loud), 1e-3) << "beats bulge the strands and the waveform twists them";
}

// The strands only add light over the trails: from one frame to the next no pixel of the glow loses more than the
// trails fade by (a strand drawn over them without adding, its unlit tapered ends foremost, cuts dark cracks).
// The darkest of each pixel's neighbours stands for the faded trail, which the feedback's slight zoom may move.
TEST_F(BraidGpuTest, StrandsNeverDarkenTheTrailsBeneathThem) {
  Picture last;
  for (int n = 0; n < 12; ++n) last = frame(true);
  const Picture now = frame(true);
  const auto luma = [](const Picture& picture, std::uint32_t x, std::uint32_t y) {
    const float* p = &picture[(std::size_t{y} * kWidth + x) * 4];
    return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
  };
  int darkened = 0, glowing = 0;
  for (std::uint32_t y = 1; y + 1 < kHeight; ++y) {
    for (std::uint32_t x = 1; x + 1 < kWidth; ++x) {
      double least = 1e9;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) least = std::min(least, luma(last, x + dx, y + dy));
      }
      if (least < 0.05) continue;
      ++glowing;
      if (luma(now, x, y) < 0.5 * least) ++darkened;
    }
  }
  ASSERT_GT(glowing, 200) << "trails to draw over";
  EXPECT_EQ(darkened, 0) << "pixels of the glow more than halved in one frame";
}

// In silence the strands barely move, so each pixel of a strand takes its light frame after frame. The trails
// beneath must not pile that light up until it streams off as broad sheets: after two thirds of a second of
// silence the glow covers not much more of the picture than the strands drawn alone on the first frame.
TEST_F(BraidGpuTest, InSilenceTheStrandsStayStrands) {
  const auto glowing = [](const Picture& picture) {
    int count = 0;
    for (std::size_t i = 0; i < picture.size(); i += 4) {
      count += 0.2126 * picture[i] + 0.7152 * picture[i + 1] + 0.0722 * picture[i + 2] > 0.01 ? 1 : 0;
    }
    return count;
  };
  const int strands = glowing(frame(false));
  Picture later;
  for (int n = 0; n < 20; ++n) later = frame(false);
  ASSERT_GT(strands, 200) << "strands to measure";
  EXPECT_LT(glowing(later), 12 * strands / 5) << "the glow spreads into sheets";
}

TEST_F(BraidGpuTest, PausedFramesKeepTheLastPictureAndAResizeRemakesTheDepth) {
  frame(true);
  const Picture shown = frame(true);
  const double phase = effect_->strands().phase();
  const Picture paused = frame(true, true);
  const Picture stillPaused = frame(true, true);
  EXPECT_EQ(testing::meanDifference(shown, paused), 0.0) << "no strands are added to the kept canvas";
  EXPECT_EQ(testing::meanDifference(shown, stillPaused), 0.0);
  EXPECT_EQ(effect_->strands().phase(), phase);

  frame(false, false, 96, 0);
  ASSERT_TRUE(effect_->depthTarget());
  EXPECT_EQ(effect_->depthTarget()->description().width, 96u);
  EXPECT_EQ(effect_->depthTarget()->description().height, 1u) << "a side of 0 counts as 1";
  float matrix[16];
  std::memcpy(matrix, reinterpret_cast<const unsigned char*>(&effect_->uniforms()) + 192, sizeof matrix);
  EXPECT_NEAR(matrix[5] / matrix[0], -96.0f, 1e-2f) << "aspect 96 / 1, the view looking down +z mirrors x";
}

TEST(BraidCreate, RefusesWithoutADevice) {
  BraidEffect effect;
  EXPECT_FALSE(effect.create(EffectContext{}));
  EXPECT_TRUE(effect.frameWatchers().empty());
}

}  // namespace
}  // namespace lum
