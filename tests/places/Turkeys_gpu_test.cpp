// The Wild Turkeys drawn on the software graphics at 160×90: the field baked a band a frame and kept, the birds
// and their breath drawn over it in the screen pass, read back and compared; a resize starts a new field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "places/vol8/TurkeysEffect.h"
#include "render/DeviceFixture.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 90;

using Picture = std::vector<float>;

class TurkeysGpuTest : public testing::DeviceTest {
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
    wave_.assign(512, 0.0f);
  }

  void TearDown() override {
    effect_.reset();
    screen_.reset();
    DeviceTest::TearDown();
  }

  // One frame at 30 a second: music (a kick and an onset every eighth frame, a sounding wave and bands) or
  // silence, heard at this size, encoded and drawn into the screen picture, read back.
  Picture frame(bool music, std::uint32_t width = kWidth, std::uint32_t height = kHeight) {
    ++number_;
    const bool beat = music && number_ % 8 == 1;
    for (std::size_t i = 0; i < wave_.size(); ++i) {
      wave_[i] = music ? 0.4f * std::sin(0.05f * static_cast<float>(i + 512 * number_)) : 0.0f;
    }
    for (std::size_t b = 0; b < FrameUniforms::bandCount; ++b) {
      bands_[b] = music ? 0.3f + 0.2f * std::sin(0.3f * static_cast<float>(b + number_)) : 0.0f;
    }
    heard_.onset = beat;
    heard_.onsetStrength = beat ? 0.8f : 0.0f;
    heard_.hat = music && number_ % 8 == 5;
    heard_.hatStrength = heard_.hat ? 0.6f : 0.0f;
    Hearing hearing;
    hearing.wave = wave_;
    hearing.bands = bands_;
    hearing.bandCount = FrameUniforms::bandCount;
    hearing.rate = 2;
    hearing.kick = beat;
    hearing.onset = beat;
    hearing.dt = 1.0 / 30;
    hearing.width = width;
    hearing.height = height;
    hearing.aspect = static_cast<float>(width) / static_cast<float>(height);
    hearing.heard = &heard_;
    effect_->hear(hearing);
    testing::PlaceFrameOptions options;
    options.encoded = {width, height};
    options.reads = [&](std::vector<const RenderTarget*>& reads) {
      if (const RenderTarget* shown = effect_->shownField()) reads.push_back(shown);
    };
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, *effect_, *screen_, {kWidth, kHeight}, options));
    return readHalves(*screen_);
  }

  std::uint64_t stat(const std::string& name) {
    std::vector<StatLine> lines;
    effect_->statistics(lines);
    for (const StatLine& line : lines) {
      if (line.name == name) return line.count;
    }
    ADD_FAILURE() << "no statistic " << name;
    return 0;
  }

  std::shared_ptr<RenderTarget> screen_;
  lum::testing::TempFolder folder_;
  std::unique_ptr<TurkeysEffect> effect_ = std::make_unique<TurkeysEffect>();
  std::vector<float> wave_;
  float bands_[FrameUniforms::bandCount] = {};
  Heard heard_{};
  int number_ = 0;
};

TEST_F(TurkeysGpuTest, TheFieldIsBakedInSixteenBandsThenKept) {
  std::vector<std::int32_t> percents;
  Picture shown;
  for (int n = 0; n < 16; ++n) {
    percents.push_back(effect_->bakeProgress().percent);
    shown = frame(true);
  }
  EXPECT_EQ(percents, (std::vector<std::int32_t>{0, 6, 12, 18, 25, 31, 37, 43, 50, 56, 62, 68, 75, 81, 87, 93}))
      << "a sixteenth more of the field a frame";
  EXPECT_EQ(effect_->bakeProgress().state, 0) << "the kept field is no longer baking";
  EXPECT_EQ(stat("turkeys fields drawn"), 1u);
  for (int n = 0; n < 40; ++n) shown = frame(true);
  EXPECT_EQ(stat("turkeys fields drawn"), 1u) << "a kept field is not drawn again";
  EXPECT_GT(stat("turkeys pecks"), 0u);
  EXPECT_GT(testing::greenSpread(shown), 0.05) << "field and birds, not a uniform picture";
  EXPECT_TRUE(testing::writeLinearPng(folder_.file("turkeys.png"), kWidth, kHeight, shown));
  std::printf("grab: %s\n", folder_.file("turkeys.png").c_str());
}

TEST_F(TurkeysGpuTest, MusicMovesTheFlockThatSilenceLeavesStanding) {
  Picture music;
  for (int n = 0; n < 40; ++n) music = frame(true);
  const Picture again = frame(true);
  EXPECT_GT(testing::meanDifference(music, again), 1e-5) << "birds walk between frames of music";

  std::unique_ptr<TurkeysEffect> quiet = std::make_unique<TurkeysEffect>();
  EffectContext context;
  context.device = device_;
  ASSERT_TRUE(quiet->create(context));
  effect_.swap(quiet);
  number_ = 0;
  Picture silence;
  for (int n = 0; n < 41; ++n) silence = frame(false);
  EXPECT_GT(testing::meanDifference(again, silence), 1e-4) << "the same frame with music and in silence";
}

TEST_F(TurkeysGpuTest, AResizedPictureBakesANewFieldWhileTheOldOneShows) {
  for (int n = 0; n < 17; ++n) frame(true);
  ASSERT_EQ(stat("turkeys fields drawn"), 1u);
  // Away and back: each new picture is baked from its first band, whatever address it was given.
  frame(true, kWidth / 2, kHeight / 2);
  EXPECT_EQ(effect_->bandsDrawn(), 1);
  EXPECT_EQ(effect_->bakeProgress().state, 0) << "the old field still shows, stretched";
  frame(true);
  EXPECT_EQ(effect_->bandsDrawn(), 1);
  for (int n = 0; n < 15; ++n) frame(true);
  EXPECT_EQ(stat("turkeys fields drawn"), 2u);
}

TEST(TurkeysCreate, RefusesWithoutADevice) {
  TurkeysEffect effect;
  EXPECT_FALSE(effect.create(EffectContext{}));
}

}  // namespace
}  // namespace lum
