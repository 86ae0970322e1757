// The Fireplace on the software graphics: the room built as a traced scene, its light map baking, the flames'
// grid and the trace drawn into a small picture, read back and measured with music and in silence; the camera
// commands' restarts; and the passes' refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "places/vol2/FireplaceEffect.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "render/vulkan/TracedScene.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 192;
constexpr std::uint32_t kHeight = 108;

class FireplaceGpuTest : public testing::ComputeDeviceTest {
 protected:
  void SetUp() override {
    ComputeDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    maker_ = vulkan::makeStructureMaker(device());
    device().attachStructures(maker_.get());
    screen_ = device_->createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    ASSERT_TRUE(screen_);
    context_.device = device_;
    context_.size = {kWidth, kHeight};
    wave_.assign(512, 0.0f);
  }

  void TearDown() override {
    screen_.reset();
    if (device_) device().attachStructures(nullptr);
    maker_.reset();
    ComputeDeviceTest::TearDown();
  }

  std::unique_ptr<FireplaceEffect> opened() {
    auto effect = std::make_unique<FireplaceEffect>();
    ::testing::internal::CaptureStderr();
    const bool made = effect->create(context_);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(made) << said << this->said();
    return made ? std::move(effect) : nullptr;
  }

  // Frame n at 30 frames a second, heard with loud music (a kick every tenth frame, strong low bands) or in
  // silence, then drawn; answers the screen picture.
  testing::LinearPicture frame(FireplaceEffect& effect, int n, bool music) {
    Hearing hearing;
    for (std::size_t i = 0; i < wave_.size(); ++i) {
      wave_[i] = music ? 0.5f * float(std::sin(0.07 * double(i) + n)) : 0.0f;
    }
    bands_.fill(music ? 0.2f : 0.0f);
    hearing.wave = wave_;
    hearing.bands = bands_.data();
    hearing.bandCount = bands_.size();
    hearing.kick = music && n % 10 == 0;
    hearing.tempo = music ? 120 : 0;
    hearing.dt = 1 / 30.0;
    hearing.seconds = n / 30.0;
    hearing.width = kWidth;
    hearing.height = kHeight;
    hearing.aspect = float(kWidth) / kHeight;
    effect.hear(hearing);
    const bool drawn = testing::drawPlaceFrame(*device_, effect, *screen_, {kWidth, kHeight}, [&effect]() {
      return effect.passes() ? effect.passes()->convergedPicture().get() : nullptr;
    });
    EXPECT_TRUE(drawn) << said();
    return readHalves(*screen_);
  }

  // The mean red and blue of a rectangle of the picture, given in fractions of its sides.
  std::array<double, 2> redBlue(const testing::LinearPicture& picture, float x0, float x1, float y0, float y1) {
    double red = 0, blue = 0;
    int count = 0;
    for (auto y = std::uint32_t(y0 * kHeight); y < std::uint32_t(y1 * kHeight); ++y) {
      for (auto x = std::uint32_t(x0 * kWidth); x < std::uint32_t(x1 * kWidth); ++x) {
        red += picture[(y * kWidth + x) * 4];
        blue += picture[(y * kWidth + x) * 4 + 2];
        ++count;
      }
    }
    return {red / count, blue / count};
  }

  std::unique_ptr<vulkan::StructureMaker> maker_;
  std::shared_ptr<RenderTarget> screen_;
  EffectContext context_;
  std::array<float, 192> bands_{};
  std::vector<float> wave_;
};

TEST_F(FireplaceGpuTest, TheRoomIsLitByItsFireAndTheFireFollowsTheMusic) {
  // One room, opened once: first in silence, then with the music.
  std::unique_ptr<FireplaceEffect> effect = opened();
  ASSERT_TRUE(effect);
  testing::LinearPicture silence, music;
  for (int n = 0; n < 2; ++n) silence = frame(*effect, n, false);
  EXPECT_EQ(effect->fire().valve, 0.0f);
  // Nothing was chosen to show, so the television is dark and its window empty.
  EXPECT_EQ(effect->uniforms().televisionWindow, (std::array<float, 4>{0, 0, 0, 0}));
  for (int n = 2; n < 5; ++n) music = frame(*effect, n, true);
  ASSERT_EQ(music.size(), std::size_t(kWidth) * kHeight * 4);
  EXPECT_EQ(effect->samples(), 5u);
  EXPECT_EQ(effect->lightMapSamples(), 5u) << "one bake step a frame";
  EXPECT_FALSE(effect->lightMapBaked());
  EXPECT_GT(effect->fire().valve, 0.5f);
  EXPECT_GT(testing::lumaSpread(silence), 0.2) << "not near uniform";
  EXPECT_GT(testing::meanDifference(music, silence), 1e-3) << "the music changes the picture";
  // The flames burn in the opening, a band across the middle of the picture's lower half: warm, and higher with
  // the music than the low pilot flames of silence.
  const std::array<double, 2> loudFire = redBlue(music, 0.35f, 0.65f, 0.55f, 0.7f);
  const std::array<double, 2> quietFire = redBlue(silence, 0.35f, 0.65f, 0.55f, 0.7f);
  EXPECT_GT(loudFire[0], 1.5 * loudFire[1]) << "the flames are warm";
  EXPECT_GT(loudFire[0], 1.5 * quietFire[0]) << "the music opens the valve";
  EXPECT_LT(redBlue(silence, 0.4f, 0.6f, 0.02f, 0.12f)[0], 0.02) << "the empty television screen";
  std::vector<StatLine> lines;
  effect->statistics(lines);
  EXPECT_EQ(lines.size(), 11u);
}

// Each frame's sample falls elsewhere in its pixel. Were what follows the fire drawn from that one sample, the
// brass vessels' outlines would be stepped by the pixels traced and the steps would crawl from frame to frame;
// drawn smooth, an outline holds still. The lamp light, whose noise converges over many frames, is left out so
// that only the fire's light and the flames are measured, around the right vessel's outline against the wall,
// over the five frames after the valve has opened.
TEST_F(FireplaceGpuTest, TheVesselsOutlinesHoldStillFromFrameToFrame) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_FIRE_OFF", "4");
  std::unique_ptr<FireplaceEffect> effect = opened();
  ASSERT_TRUE(effect);
  const auto luma = [](const testing::LinearPicture& picture, std::uint32_t x, std::uint32_t y) {
    const float* p = &picture[(y * kWidth + x) * 4];
    return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
  };
  testing::LinearPicture before, now;
  double crawl = 0, darkest = 1e9, brightest = 0;
  int count = 0;
  for (int n = 0; n < 10; ++n) {
    before = now;
    now = frame(*effect, n, true);
    if (n < 5) continue;
    for (std::uint32_t y = kHeight * 52 / 100; y < kHeight * 92 / 100; ++y) {
      for (std::uint32_t x = kWidth * 75 / 100; x < kWidth * 83 / 100; ++x) {
        crawl += std::fabs(luma(now, x, y) - luma(before, x, y));
        darkest = std::min(darkest, luma(now, x, y));
        brightest = std::max(brightest, luma(now, x, y));
        ++count;
      }
    }
  }
  ASSERT_GT(brightest - darkest, 0.2) << "the vessel's outline lies in the region";
  EXPECT_LT(crawl / count, 0.02) << "the outline's steps crawl from one frame to the next";
}

TEST_F(FireplaceGpuTest, OnTheProcessorTheLightMapBakesTwoStepsAFrame) {
  context_.tier.processor = true;
  std::unique_ptr<FireplaceEffect> effect = opened();
  ASSERT_TRUE(effect);
  testing::LinearPicture picture;
  for (int n = 0; n < 3; ++n) picture = frame(*effect, n, true);
  EXPECT_EQ(effect->samples(), 3u) << "one sample a pixel a frame still";
  EXPECT_EQ(effect->lightMapSamples(), 6u);
  EXPECT_FALSE(effect->lightMapBaked());
  EXPECT_GT(testing::lumaSpread(picture), 0.2) << "not near uniform";
  const std::array<double, 2> fire = redBlue(picture, 0.35f, 0.65f, 0.55f, 0.7f);
  EXPECT_GT(fire[0], 1.5 * fire[1]) << "the flames are warm";
}

TEST_F(FireplaceGpuTest, CameraMovesRestartThePictureAndOtherCommandsDoNot) {
  std::unique_ptr<FireplaceEffect> effect = opened();
  ASSERT_TRUE(effect);
  for (int n = 0; n < 2; ++n) frame(*effect, n, false);
  ASSERT_EQ(effect->samples(), 2u);
  ::testing::internal::CaptureStderr();
  const CommandResult still = effect->command(8, 6);
  const CommandResult grab = effect->command(9, 0);
  const CommandResult unknown = effect->command(8, 9);
  EXPECT_TRUE(still.handled);
  EXPECT_EQ(still.message, "camera: this room is perspective only");
  EXPECT_EQ(effect->samples(), 2u) << "nothing moved";
  EXPECT_TRUE(grab.handled);
  EXPECT_EQ(grab.message, "frame grab: not available here");
  EXPECT_FALSE(unknown.handled);
  const testing::LinearPicture before = frame(*effect, 2, false);
  const CommandResult moved = effect->command(8, 1);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(moved.message, "camera: eye (0.20, 1.15, 1.38) m, aim +0.00 m; picture restarted");
  EXPECT_NE(said.find("FireplaceEffect 1.0: camera: eye (0.20, 1.15, 1.38) m"), std::string::npos) << said;
  EXPECT_EQ(effect->samples(), 0u);
  const testing::LinearPicture after = frame(*effect, 3, false);
  EXPECT_EQ(effect->samples(), 1u);
  EXPECT_GT(testing::meanDifference(before, after), 1e-3) << "the camera stepped right";
}

TEST_F(FireplaceGpuTest, TheFlamesClockFollowsTheTempoOnlyWhileMusicPlays) {
  std::unique_ptr<FireplaceEffect> effect = opened();
  ASSERT_TRUE(effect);
  struct Case {
    bool music;
    double tempo;
    bool paused;
    double pace;
  };
  const Case cases[] = {
      {false, 240, false, 1.0}, {true, 240, false, 2.0}, {true, 30, false, 0.5},
      {true, 0, false, 1.0},    {true, 600, false, 2.0}, {true, 120, true, 0.0},
  };
  for (const Case& c : cases) {
    Hearing hearing;
    std::fill(wave_.begin(), wave_.end(), c.music ? 0.3f : 0.0f);
    hearing.wave = wave_;
    hearing.tempo = c.tempo;
    hearing.paused = c.paused;
    hearing.dt = 0.05;
    hearing.width = kWidth;
    hearing.height = kHeight;
    const float before = effect->fire().clock;
    effect->hear(hearing);
    EXPECT_NEAR(effect->fire().clock - before, 0.05 * c.pace, 1e-4)
        << "music " << c.music << ", tempo " << c.tempo << ", paused " << c.paused;
  }
  // A step longer than a tenth of a second counts as a tenth.
  Hearing slow;
  slow.wave = wave_;
  slow.dt = 2.0;
  slow.width = kWidth;
  slow.height = kHeight;
  const float before = effect->fire().clock;
  effect->hear(slow);
  EXPECT_NEAR(effect->fire().clock - before, 0.1f, 1e-4);
}

TEST_F(FireplaceGpuTest, ThePassesRefuseWhatTheyCannotHold) {
  std::unique_ptr<FireplaceDoorPasses> passes = FireplaceDoorPasses::create(*device_);
  ASSERT_TRUE(passes) << said();
  ASSERT_TRUE(passes->makeTraceTargets(64, 36));
  const RenderTarget* first = passes->convergedPicture().get();
  EXPECT_TRUE(passes->makeTraceTargets(64, 36));
  EXPECT_EQ(passes->convergedPicture().get(), first) << "the same size makes nothing";
  EXPECT_FALSE(passes->makeTraceTargets(0, 36));
  EXPECT_EQ(passes->convergedPicture().get(), first) << "a refused size leaves the targets";

  ::testing::internal::CaptureStderr();
  const std::vector<LightMapSurface> tooMany(65);
  EXPECT_FALSE(passes->prepareLightMap(tooMany));
  EXPECT_FALSE(passes->hasLightMap());
  EXPECT_EQ(passes->currentLightMap(), nullptr) << "the trace binds the one pixel instead";
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("the room has 65 surfaces, which is not a light map this can bake."), std::string::npos);

  LightMapSurface one;
  one.atlas = {2 / 1024.0f, 2 / 1024.0f, 16 / 1024.0f, 8 / 1024.0f};
  ASSERT_TRUE(passes->prepareLightMap(std::vector<LightMapSurface>{one}));
  bool firstSmoothing = false, secondSmoothing = true;
  ASSERT_TRUE(device_->runNow([&](FramePasses& frame) {
    firstSmoothing = passes->smoothLightMap(frame);
    secondSmoothing = passes->smoothLightMap(frame);
  }));
  EXPECT_TRUE(firstSmoothing);
  EXPECT_FALSE(secondSmoothing) << "the map is smoothed once";
  EXPECT_TRUE(passes->isSmoothed());
}

}  // namespace
}  // namespace lum
