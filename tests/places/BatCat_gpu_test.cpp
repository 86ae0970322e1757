// BatCat drawn on the software graphics: frames of sound and of silence heard, drawn into its half-size canvas
// and brought to a small screen picture, read back and compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "hearing/Heard.h"
#include "places/PlaceScreenTest.h"
#include "places/vol1/BatCatEffect.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

// The screen is small enough to read back quickly, and the canvas is half its width.
constexpr std::uint32_t kWidth = 192;
constexpr std::uint32_t kHeight = 108;

using Picture = std::vector<float>;

class BatCatGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  BatCatGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  // Validation has to be set before the base setup builds the device; the effect opens only if
  // that setup did not fail.
  void SetUp() override {
    options_.validation = true;
    PlaceScreenTest::SetUp();
    if (HasFatalFailure()) return;
    open();
  }

  void TearDown() override {
    // The effect is released before the base teardown, while the device it was created on still
    // exists.
    effect_.reset();
    PlaceScreenTest::TearDown();
  }

  // Calling this again replaces the effect, so a second run starts from a fresh one.
  void open() {
    effect_ = std::make_unique<BatCatEffect>();
    ASSERT_TRUE(effect_->create(context_));
  }


  // Frames `count` at 30 a second, loud (an onset every fourth frame) or silent; the last shown and read back.
  Picture run(int count, bool loud, bool paused = false) {
    for (int n = 0; n < count; ++n) {
      // `seconds_` carries over between runs, so time keeps moving unless a test sets it back to
      // 0.
      const double seconds = (seconds_ += 1.0 / 30);
      FrameUniforms frame{};
      frame.time = static_cast<float>(seconds);
      frame.aspect = static_cast<float>(kWidth) / kHeight;
      frame.capturePeak = loud ? 0.8f : 0;
      for (float& band : frame.bands) band = loud ? 0.6f : 0;
      Heard heard;
      heard.onset = loud && n % 4 == 0;
      heard.tempoGuess = loud ? 120 : 0;
      Hearing hearing;
      hearing.dt = 1.0 / 30;
      hearing.seconds = seconds;
      // The cycle wraps to 0 every 40 seconds.
      hearing.cycle = std::fmod(seconds / 40, 1.0);
      hearing.paused = paused;
      hearing.onset = heard.onset;
      hearing.width = kWidth;
      hearing.height = kHeight;
      hearing.aspect = frame.aspect;
      hearing.uniforms = &frame;
      hearing.heard = &heard;
      effect_->hear(hearing);
      // Every frame is drawn, and the lambda hands over the canvas target that the drawing reads
      // back from.
      EXPECT_TRUE(testing::drawPlaceFrame(*device_, *effect_, *screen_, {kWidth, kHeight},
                                          [&] { return effect_->canvasStage().target(false).get(); }));
    }
    // Only the last frame of the run is read back.
    return readHalves(*screen_);
  }

  // This reads the float at byte `offset` within the effect's uniforms.
  float word(std::size_t offset) const { return testing::floatAt(effect_->uniforms(), offset); }

  std::unique_ptr<BatCatEffect> effect_;
  double seconds_ = 0;
};

TEST_F(BatCatGpuTest, TheRingAndItsFiguresDrawAndTheMusicMovesThem) {
  const Picture silent = run(20, false);
  EXPECT_GT(testing::lumaSpread(silent), 0.1) << "a ring and figures on a dark ground";
  EXPECT_EQ(word(16), kWidth / 2.0f) << "the canvas is half the picture";
  EXPECT_EQ(word(88), 1.0f) << "the canvas feeds back once shown";
  // Time is reset and the effect reopened, so the loud run ends on the same frame time as the
  // silent one.
  seconds_ = 0;
  open();
  const Picture loud = run(20, true);
  EXPECT_GT(testing::meanDifference(silent, loud), 1e-3) << "at the same frame, sound makes the troupe hop and the ring swell";
  EXPECT_GT(effect_->level(), 0.5f);
  EXPECT_GT(word(72), 5.5f / 1080 * kHeight / kWidth) << "the ring thickens with the level";
}

TEST_F(BatCatGpuTest, PausedFramesKeepThePictureAndFreezeTheTroupe) {
  run(10, true);
  // This single loud frame is the picture that the paused frames must leave untouched.
  const Picture shown = run(1, true);
  const float level = effect_->level();
  const Picture paused = run(5, true, true);
  // Paused frames must reproduce the shown picture exactly and leave the level unchanged.
  EXPECT_EQ(testing::meanDifference(shown, paused), 0.0);
  EXPECT_EQ(effect_->level(), level);
  EXPECT_EQ(word(84), 1.0f) << "0.91 to the power 0";
  EXPECT_NEAR(word(80), 1.06f, 1e-6);
}

// Without a device `create` fails, and the ring thickness stays at its value of 5.5.
TEST(BatCatCreate, RefusesWithoutADevice) {
  BatCatEffect effect;
  EXPECT_FALSE(effect.create(EffectContext{}));
  EXPECT_EQ(ringThickness(), 5.5) << "unset";
}

}  // namespace
}  // namespace lum
