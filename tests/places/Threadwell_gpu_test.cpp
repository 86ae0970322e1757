// Threadwell drawn on the software graphics: frames of sound and of silence heard, encoded into its canvases and
// copied into a 256×144 screen picture, read back and compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Heard.h"
#include "places/vol1/ThreadwellEffect.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/BlockWords.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 144;

// A picture read back, as linear floats, four a pixel.
using Picture = std::vector<float>;

class ThreadwellGpuTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    options_.validation = true;
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    screen_ = device_->createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    ASSERT_TRUE(screen_);
    EffectContext context;
    context.device = device_;
    context.size = {kWidth, kHeight};
    ASSERT_TRUE(effect_->create(context));
    frame_.width = kWidth;
    frame_.height = kHeight;
    frame_.aspect = static_cast<float>(kWidth) / kHeight;
  }

  void TearDown() override {
    effect_.reset();
    screen_.reset();
    DeviceTest::TearDown();
  }

  // One frame at `seconds`: heard (with an onset of the given strength when it is above 0), encoded, copied to
  // the screen picture and read back.
  Picture frame(double seconds, float onsetStrength, bool paused = false) {
    frame_.time = static_cast<float>(seconds);
    frame_.low = onsetStrength > 0 ? 0.6f : 0.0f;
    for (std::size_t band = 0; band < FrameUniforms::bandCount; ++band) {
      frame_.bands[band] = onsetStrength > 0 ? 0.5f + 0.4f * std::sin(0.1f * band + seconds) : 0.0f;
    }
    heard_.onsetStrength = onsetStrength;
    heard_.onset = onsetStrength > 0;
    Hearing hearing;
    hearing.seconds = seconds;
    hearing.onset = onsetStrength > 0;
    hearing.paused = paused;
    hearing.width = kWidth;
    hearing.height = kHeight;
    hearing.aspect = frame_.aspect;
    hearing.uniforms = &frame_;
    hearing.heard = &heard_;
    effect_->hear(hearing);
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, *effect_, *screen_, {kWidth, kHeight},
                                        [&] { return stage().target(false).get(); }));
    return readHalves(*screen_);
  }

  // One frame of silence at `seconds` shown as the program shows it when the place answers its canvas: heard
  // and encoded with no screen pass, then the canvas it answers read back; empty when it answers none.
  Picture shownAsDrawn(double seconds) {
    frame_.time = static_cast<float>(seconds);
    heard_ = Heard{};
    Hearing hearing;
    hearing.seconds = seconds;
    hearing.width = kWidth;
    hearing.height = kHeight;
    hearing.aspect = frame_.aspect;
    hearing.uniforms = &frame_;
    hearing.heard = &heard_;
    effect_->hear(hearing);
    EXPECT_TRUE(device_->runNow([&](FramePasses& passes) {
      effect_->encode(FrameEncoder{nullptr, {kWidth, kHeight}, &passes});
    }));
    const std::shared_ptr<RenderTarget> drawn = effect_->pictureAsDrawn();
    return drawn ? readHalves(*drawn) : Picture{};
  }

  float blockWord(std::size_t offset) const { return testing::floatAt(effect_->rings().block(), offset); }

  const CanvasStage& stage() const { return effect_->canvasStage(); }

  std::shared_ptr<RenderTarget> screen_;
  lum::testing::TempFolder folder_;
  std::unique_ptr<ThreadwellEffect> effect_ = std::make_unique<ThreadwellEffect>();
  FrameUniforms frame_{};
  Heard heard_{};
};

TEST_F(ThreadwellGpuTest, SoundLaunchesRingsThatMoveThePicture) {
  Picture first = frame(0.0, 0.0f);
  EXPECT_GT(testing::greenSpread(first), 0.01) << "the filaments draw a picture that is not uniform";
  EXPECT_EQ(blockWord(88), 0.0f) << "no previous picture to feed back on yet";
  std::vector<Picture> loud;
  for (int n = 1; n <= 12; ++n) loud.push_back(frame(n / 15.0, n % 6 == 1 ? 0.9f : 0.0f));
  EXPECT_GT(testing::meanDifference(loud[4], loud[10]), 1e-3) << "frames with sound differ";
  EXPECT_EQ(blockWord(88), 1.0f) << "the wake feeds back once a picture was shown";
  EXPECT_TRUE(testing::writeLinearPng(folder_.file("threadwell.png"), kWidth, kHeight, loud.back()));
  std::printf("grab: %s\n", folder_.file("threadwell.png").c_str());
  EXPECT_GE(blockWord(1576), 0.0f) << "a ring is alive";
}

TEST_F(ThreadwellGpuTest, SilenceLaunchesNoRingAndKeepsDrifting) {
  Picture before;
  for (int n = 0; n < 8; ++n) before = frame(n / 15.0, 0.0f);
  for (const ThreadwellRing& ring : effect_->rings().rings()) EXPECT_EQ(ring.start, -1000.0);
  const Picture after = frame(2.0, 0.0f);
  EXPECT_GT(testing::greenSpread(after), 0.01);
  // The threads' arms above and below the glow turn on: about 0.0013 there, where threads whose clock stands
  // still change by 0.00045 only, as their feedback settles.
  const testing::ClipBox aboveAndBelow[] = {{-0.5f, 0.5f, 0.5f, 1}, {-0.5f, -1, 0.5f, -0.5f}};
  for (const testing::ClipBox& arms : aboveAndBelow) {
    EXPECT_GT(testing::meanDifferenceAtClip(before, after, kWidth, kHeight, arms), 8e-4)
        << "the threads keep turning in silence";
  }
}

TEST_F(ThreadwellGpuTest, PausedFramesKeepTheLastPicture) {
  frame(0.0, 0.0f);
  const Picture shown = frame(0.1, 0.9f);
  const Picture paused = frame(0.5, 0.9f, true);
  EXPECT_EQ(testing::meanDifference(shown, paused), 0.0);
}

// The program shows the finished canvas itself instead of copying it into its picture: the same picture, and a
// shown canvas turns the feedback on as a copied one does.
TEST_F(ThreadwellGpuTest, TheCanvasShownAsDrawnIsThePictureTheScreenPassShows) {
  EXPECT_EQ(effect_->pictureAsDrawn(), nullptr) << "before a picture was drawn the screen pass clears the picture";
  const Picture first = shownAsDrawn(0.0);
  ASSERT_EQ(first.size(), std::size_t{kWidth} * kHeight * 4);
  EXPECT_GT(testing::greenSpread(first), 0.01);
  shownAsDrawn(0.1);
  EXPECT_EQ(blockWord(88), 1.0f) << "the wake feeds back once a canvas was shown as drawn";

  const Picture copied = frame(0.2, 0.0f);
  EXPECT_EQ(effect_->pictureAsDrawn(), stage().target(false));
  EXPECT_LT(testing::meanDifference(readHalves(*effect_->pictureAsDrawn()), copied), 1e-3);
}

TEST_F(ThreadwellGpuTest, AFrameWhoseCanvasCannotBeMadeKeepsThePreviousBlock) {
  frame(0.0, 0.0f);
  const FrameUniforms before = effect_->rings().block();
  Hearing hearing;
  hearing.seconds = 1.0;
  hearing.onset = true;
  hearing.width = 1u << 20;  // wider than any graphics allow
  hearing.height = kHeight;
  frame_.time = 1.0f;
  heard_.onsetStrength = 0.9f;
  hearing.uniforms = &frame_;
  hearing.heard = &heard_;
  effect_->hear(hearing);
  EXPECT_EQ(std::memcmp(&before, &effect_->rings().block(), sizeof before), 0);
  for (const ThreadwellRing& ring : effect_->rings().rings()) EXPECT_EQ(ring.start, -1000.0) << "no ring launched";
}

TEST(ThreadwellCreate, RefusesWithoutADevice) {
  ThreadwellEffect effect;
  EXPECT_FALSE(effect.create(EffectContext{}));
}

}  // namespace
}  // namespace lum
