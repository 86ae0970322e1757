// The geese drawn on the software graphics at 160×90: the marsh, a goose set in front of the camera and its
// reflection on the water, the same goose smoothed with four samples and drawn directly, and a picture that
// music moves and silence leaves still, read back and compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "os/PngFile.h"
#include "places/vol8/GeeseEffect.h"
#include "render/DeviceFixture.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/TempFolder.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 90;

using Picture = std::vector<float>;

// The mean brightness of the texels of a rectangle.
double brightness(const Picture& picture, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
  double sum = 0;
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) {
      const std::size_t i = (std::size_t{y} * kWidth + x) * 4;
      sum += picture[i] + picture[i + 1] + picture[i + 2];
    }
  }
  return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

void writePng(const std::string& path, const Picture& picture) {
  std::vector<std::byte> pixels(std::size_t{kWidth} * kHeight * 4);
  for (std::size_t i = 0; i < picture.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) {
      const float linear = std::clamp(picture[i + c], 0.0f, 1.0f);
      const float encoded = linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
      pixels[i + c] = static_cast<std::byte>(std::lround(encoded * 255));
    }
    pixels[i + 3] = std::byte{255};
  }
  EXPECT_TRUE(os::writePng(path, kWidth, kHeight, pixels)) << path;
}

class GeeseGpuTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    options_.validation = true;
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    screen_ = device_->createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    depth_ = testing::makeScreenDepth(*device_, {kWidth, kHeight});
    ASSERT_TRUE(screen_ && depth_);
    EffectContext context;
    context.device = device_;
    ASSERT_TRUE(effect_->create(context));
    wave_.assign(512, 0.0f);
  }

  void TearDown() override {
    effect_.reset();
    screen_.reset();
    depth_ = {};
    DeviceTest::TearDown();
  }

  // One frame at 30 a second, music (a kick and an onset every fifteenth frame at 120 beats a minute) or silence.
  void hear(bool music) {
    ++number_;
    for (std::size_t i = 0; i < wave_.size(); ++i) {
      wave_[i] = music ? 0.3f * std::sin(0.07f * static_cast<float>(i + 512 * number_)) : 0.0f;
    }
    for (float& band : bands_) band = music ? 0.08f : 0.0f;
    Hearing hearing;
    hearing.wave = wave_;
    hearing.bands = bands_;
    hearing.bandCount = FrameUniforms::bandCount;
    hearing.beats = music ? number_ / 15.0 : 0;
    hearing.rate = music ? 2 : 0;
    hearing.kick = hearing.onset = music && number_ % 15 == 1;
    hearing.dt = 1.0 / 30;
    hearing.width = kWidth;
    hearing.height = kHeight;
    hearing.aspect = static_cast<float>(kWidth) / kHeight;
    effect_->hear(hearing);
  }

  // Encodes (smoothed, when asked and possible) and draws into the screen picture, read back.
  Picture draw(bool smoothed = true) {
    testing::PlaceFrameOptions options;
    options.handsPasses = smoothed;
    options.depth = &depth_;
    options.reads = [&](std::vector<const RenderTarget*>& reads) {
      if (effect_->mirrorDrawn()) reads = {effect_->mirrorColour(), effect_->mirrorHeight()};
      if (effect_->geeseDrawn()) reads.push_back(effect_->geesePicture());
    };
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, *effect_, *screen_, {kWidth, kHeight}, options));
    return readHalves(*screen_);
  }

  // Hides every goose but one, a large one 30 m out to the right of the reeds, above the horizon, flying away.
  void setOneGoose() {
    GeeseWorld& world = *effect_->world();
    for (GeeseBird& bird : world.birds) bird.inUse = false;
    GeeseBird& goose = world.birds[0];
    goose = GeeseBird{};
    goose.inUse = true;
    goose.skein = 0;
    goose.position = {14, 3, -30};
    goose.size = 6;
    goose.wingPose = {0.2f, 0, 0, 0, 0};
  }

  std::shared_ptr<RenderTarget> screen_;
  testing::ScreenDepth depth_;
  lum::testing::TempFolder folder_;
  std::unique_ptr<GeeseEffect> effect_ = std::make_unique<GeeseEffect>();
  std::vector<float> wave_;
  float bands_[FrameUniforms::bandCount] = {};
  int number_ = 0;
};

TEST_F(GeeseGpuTest, AGooseShowsOverTheMarshWithItsReflectionSmoothedOrDirect) {
  hear(true);
  ASSERT_TRUE(effect_->smoothed());
  GeeseWorld& world = *effect_->world();
  for (GeeseBird& bird : world.birds) bird.inUse = false;
  const Picture marsh = draw();
  EXPECT_FALSE(effect_->geeseDrawn()) << "no goose, no smoothed pass";
  // Not one colour: the sky's height changes its colour.
  EXPECT_GT(std::fabs(brightness(marsh, 0, 0, kWidth, 10) - brightness(marsh, 0, 40, kWidth, 50)), 0.02);

  setOneGoose();
  const Picture smoothed = draw();
  EXPECT_TRUE(effect_->geeseDrawn());
  const Picture direct = draw(false);
  EXPECT_FALSE(effect_->geeseDrawn());
  writePng(folder_.file("geese.png"), smoothed);
  std::printf("grab: %s\n", folder_.file("geese.png").c_str());
  // The goose sits right of the middle just above the horizon, dark against the sunset; its reflection lies
  // on the water below it.
  const auto goose = [](const Picture& p) { return brightness(p, 139, 44, 151, 52); };
  const auto below = [](const Picture& p) { return brightness(p, 139, 68, 151, 82); };
  EXPECT_LT(goose(smoothed), goose(marsh) - 0.05);
  EXPECT_LT(goose(direct), goose(marsh) - 0.05);
  EXPECT_NEAR(goose(smoothed), goose(direct), 0.1) << "smoothed or direct, the same goose";
  EXPECT_GT(std::fabs(below(smoothed) - below(marsh)), 0.005) << "its reflection on the water below";
  EXPECT_GT(std::fabs(below(direct) - below(marsh)), 0.005);
  EXPECT_LT(testing::meanDifference(marsh, smoothed), 0.5) << "the rest of the marsh stays";
}

TEST_F(GeeseGpuTest, MusicMovesTheMarshThatSilenceLeavesStill) {
  Picture music;
  for (int n = 0; n < 40; ++n) hear(true);
  music = draw();
  EXPECT_GT(effect_->world()->birdsInUse(), 0) << "the music sent a skein out";
  hear(true);
  const Picture next = draw();
  // The two clumps of reeds in the middle, and the water round them, move by about 0.045 between frames of music,
  // where a place that does not hear the music moves them by 0.015 (the wind alone).
  const testing::ClipBox reeds{-0.5f, -0.5f, 0.5f, 0.5f};
  EXPECT_GT(testing::meanDifferenceAtClip(music, next, kWidth, kHeight, reeds), 0.025)
      << "reeds and water move between frames of music";

  std::unique_ptr<GeeseEffect> quiet = std::make_unique<GeeseEffect>();
  EffectContext context;
  context.device = device_;
  ASSERT_TRUE(quiet->create(context));
  effect_.swap(quiet);
  number_ = 0;
  for (int n = 0; n < 41; ++n) hear(false);
  const Picture silence = draw();
  EXPECT_EQ(effect_->world()->birdsInUse(), 0);
  // The same frame in silence: the reeds stand about 0.12 apart from the music's, where a place deaf to the music
  // shows them alike.
  EXPECT_GT(testing::meanDifferenceAtClip(next, silence, kWidth, kHeight, reeds), 0.03)
      << "the reeds with music and in silence";

  // Ten seconds on, the skein the music sent out flies far out over the marsh in the upper right of the sky, dark
  // specks against the sunset: the music's frame drawn again with its geese hidden, and nothing else changed, is
  // brighter there.
  effect_.swap(quiet);
  while (number_ < 300) hear(true);
  const Picture withSkein = draw();
  EXPECT_EQ(testing::meanDifference(draw(), withSkein), 0.0) << "the same frame drawn again";
  GeeseWorld& world = *effect_->world();
  for (GeeseBird& bird : world.birds) bird.inUse = false;
  const Picture noSkein = draw();
  const testing::ClipBox skein{0.5f, 0.15f, 1, 0.65f};
  EXPECT_GT(testing::meanDifferenceAtClip(withSkein, noSkein, kWidth, kHeight, skein), 1.5e-3)
      << "the skein in the sky";
  EXPECT_LT(testing::brightness(testing::meanAtClip(withSkein, kWidth, kHeight, skein)),
            testing::brightness(testing::meanAtClip(noSkein, kWidth, kHeight, skein)))
      << "dark geese";
}

TEST(GeeseCreate, RefusesWithoutADevice) {
  GeeseEffect effect;
  EXPECT_FALSE(effect.create(EffectContext{}));
  EXPECT_EQ(effect.world(), nullptr);
}

// Where the processor draws, the geese have no smoothed picture of their own: they are drawn on the screen over
// their smoothed reflection, the same dark goose above the same broken reflection.
TEST_F(GeeseGpuTest, OnTheProcessorTheGooseIsDrawnOnTheScreenOverItsSmoothedReflection) {
  effect_ = std::make_unique<GeeseEffect>();
  EffectContext context;
  context.device = device_;
  context.tier.processor = true;
  ASSERT_TRUE(effect_->create(context));
  hear(true);
  for (GeeseBird& bird : effect_->world()->birds) bird.inUse = false;
  const Picture marsh = draw();
  EXPECT_FALSE(effect_->mirrorDrawn()) << "no goose, no smoothed pass";
  setOneGoose();
  const Picture shown = draw();
  EXPECT_TRUE(effect_->mirrorDrawn());
  EXPECT_FALSE(effect_->geeseDrawn());
  EXPECT_EQ(effect_->geesePicture(), nullptr);
  const auto goose = [](const Picture& p) { return brightness(p, 139, 44, 151, 52); };
  const auto below = [](const Picture& p) { return brightness(p, 139, 68, 151, 82); };
  EXPECT_LT(goose(shown), goose(marsh) - 0.05) << "the goose itself, drawn on the screen";
  EXPECT_GT(std::fabs(below(shown) - below(marsh)), 0.005) << "its reflection on the water below";
  EXPECT_LT(testing::meanDifference(marsh, shown), 0.5) << "the rest of the marsh stays";
}

}  // namespace
}  // namespace lum
