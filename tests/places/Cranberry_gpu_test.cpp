// The cranberry harvest drawn on the software graphics at 160×90: the ring map empty without rings and holding a
// ring where it went out, remade only when the picture's size changes; the scene with its sky above red water, moved
// by music and different from silence; the bank off the near bog, carrying the sparrows; the block's rings and the
// place's statistics, the rake shaken three times after five raises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hearing/Hearing.h"
#include "places/vol8/CranberryEffect.h"
#include "render/DeviceFixture.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

constexpr PixelSize kSize{160, 90};

class CranberryGpuTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    options_.validation = true;
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    screen_ = device_->createRenderTarget(describePicture(kSize.width, kSize.height, PixelFormat::RGBA16Float));
    ASSERT_TRUE(screen_);
    effect_ = open();
    ASSERT_TRUE(effect_);
  }

  void TearDown() override {
    effect_.reset();
    screen_.reset();
    DeviceTest::TearDown();
  }

  std::unique_ptr<CranberryEffect> open() {
    auto effect = std::make_unique<CranberryEffect>();
    EffectContext context;
    context.device = device_;
    if (!effect->create(context)) return nullptr;
    return effect;
  }

  // One frame at 60 a second of 120 beats a minute: music with a kick on every beat, or silence with the beat
  // clock still running.
  void hear(bool music, std::int32_t section = 0, PixelSize size = kSize) {
    ++number_;
    for (std::size_t i = 0; i < wave_.size(); ++i) {
      wave_[i] = music ? 0.3f * std::sin(0.07f * static_cast<float>(i + 512 * number_)) : 0.0f;
    }
    for (std::size_t i = 0; i < FrameUniforms::bandCount; ++i) bands_[i] = music ? 0.05f + 0.002f * (i % 40) : 0.0f;
    Hearing hearing;
    hearing.wave = wave_;
    hearing.bands = bands_;
    hearing.bandCount = FrameUniforms::bandCount;
    hearing.beats = number_ / 30.0;
    hearing.kick = music && number_ % 30 == 1;
    hearing.section = section;
    hearing.dt = 1.0 / 60;
    hearing.width = size.width;
    hearing.height = size.height;
    hearing.aspect = static_cast<float>(size.width) / static_cast<float>(size.height);
    effect_->hear(hearing);
  }

  lum::testing::LinearPicture draw(PixelSize size = kSize) {
    EXPECT_TRUE(lum::testing::drawPlaceFrame(*device_, *effect_, *screen_, size,
                                             [&] { return effect_->ringMap(); }));
    return readHalves(*screen_);
  }

  // The largest ring height in the ring map (its first channel).
  double mapPeak() {
    const std::vector<float> map = readHalves(*effect_->ringMap());
    double peak = 0;
    for (std::size_t i = 0; i < map.size(); i += 4) peak = std::max(peak, std::fabs(double{map[i]}));
    return peak;
  }

  std::shared_ptr<RenderTarget> screen_;
  std::unique_ptr<CranberryEffect> effect_;
  std::vector<float> wave_ = std::vector<float>(512, 0.0f);
  float bands_[FrameUniforms::bandCount] = {};
  int number_ = 0;
  lum::testing::TempFolder folder_;
};

TEST_F(CranberryGpuTest, TheRingMapHoldsTheRingsAndFollowsThePictureSize) {
  hear(false);
  draw();
  const RenderTarget* first = effect_->ringMap();
  ASSERT_TRUE(first);
  const PixelSize expected = CranberryEffect::ringMapSize(kSize, effect_->uniforms()[3]);
  EXPECT_EQ(first->description().width, expected.width);
  EXPECT_EQ(first->description().height, expected.height);
  EXPECT_EQ(mapPeak(), 0.0) << "no rings, a flat map";

  for (int n = 0; n < 90; ++n) hear(true);  // three kicks, the first a second and a half old
  draw();
  EXPECT_EQ(effect_->ringMap(), first) << "the same size keeps the same map";
  EXPECT_GT(effect_->world()->ringCount, 0u);
  EXPECT_GT(mapPeak(), 0.05) << "the rings are in the map";

  const PixelSize smaller{120, 68};
  hear(true, 0, smaller);
  draw(smaller);
  ASSERT_NE(effect_->ringMap(), nullptr);
  const PixelSize remade = CranberryEffect::ringMapSize(smaller, effect_->uniforms()[3]);
  EXPECT_EQ(effect_->ringMap()->description().width, remade.width) << "a new size, a new map";
  EXPECT_EQ(effect_->ringMap()->description().height, remade.height);
}

TEST_F(CranberryGpuTest, SkyAboveRedWaterMovedByMusicAndDifferentFromSilence) {
  for (int n = 0; n < 120; ++n) hear(true);
  const lum::testing::LinearPicture music = draw();
  ASSERT_EQ(music.size(), std::size_t{kSize.width} * kSize.height * 4);
  lum::testing::writeLinearPng(folder_.file("cranberry.png"), kSize.width, kSize.height, music);
  std::printf("grab: %s\n", folder_.file("cranberry.png").c_str());
  EXPECT_GT(lum::testing::greenSpread(music), 0.05) << "not one colour";
  // The bottom rows are the berries: red well above green and blue, on the left away from the dike.
  double red = 0, green = 0;
  for (std::uint32_t y = 80; y < 90; ++y) {
    for (std::uint32_t x = 0; x < 60; ++x) {
      const std::size_t i = (std::size_t{y} * kSize.width + x) * 4;
      red += music[i];
      green += music[i + 1];
    }
  }
  EXPECT_GT(red, 3 * green) << "a carpet of red berries";
  hear(true);
  const lum::testing::LinearPicture next = draw();
  // The floating berries, left of the dike and below the far bog, are heaved and stirred by the music: about 0.002
  // from one frame to the next, where a bog deaf to the music lies still.
  const lum::testing::ClipBox berries{-1, -1, 0, 0};
  EXPECT_GT(lum::testing::meanDifferenceAtClip(music, next, kSize.width, kSize.height, berries), 5e-4)
      << "the music moves the berries from frame to frame";

  effect_ = open();
  ASSERT_TRUE(effect_);
  number_ = 0;
  for (int n = 0; n < 121; ++n) hear(false);
  const lum::testing::LinearPicture quiet = draw();
  // The same frame in silence: the berries lie about 0.016 apart from where the music took them.
  EXPECT_GT(lum::testing::meanDifferenceAtClip(next, quiet, kSize.width, kSize.height, berries), 4e-3)
      << "the same frame in silence";
}

// The bank the viewer stands on keeps off the near bog: in the bottom fifth of the picture, right of the middle,
// only the water's berries show (red well above green), no grass. It comes in at the right edge a little below
// the horizon, about 5 m out, and out where the sparrows hop, 12.5 m away and 1.3 m right of the view's axis,
// its crest stands under them.
TEST_F(CranberryGpuTest, TheBankLeavesTheNearBogOpenAndCarriesTheSparrows) {
  for (int n = 0; n < 30; ++n) hear(true);
  const lum::testing::LinearPicture picture = draw();
  const auto grass = [&](float across, float down) {
    const std::uint32_t column = std::min(std::uint32_t(across * kSize.width), kSize.width - 1);
    const std::uint32_t row = std::min(std::uint32_t(down * kSize.height), kSize.height - 1);
    const std::size_t i = (std::size_t{row} * kSize.width + column) * 4;
    return picture[i] < 2 * picture[i + 1];
  };
  int grassy = 0;
  for (std::uint32_t row = kSize.height * 4 / 5; row < kSize.height; ++row) {
    for (std::uint32_t column = kSize.width / 2; column < kSize.width; ++column) {
      grassy += grass((column + 0.5f) / float(kSize.width), (row + 0.5f) / float(kSize.height));
    }
  }
  EXPECT_EQ(grassy, 0) << "the near bog, right of the middle";
  // A point of the water plane's bank, its height over the water, seen at (across, down) in the picture.
  const float aspect = static_cast<float>(kSize.width) / static_cast<float>(kSize.height);
  const auto seen = [aspect](float x, float height, float depth) {
    return std::pair{0.5f + 0.5f * (x / depth) / (0.384f * aspect), (0.2611559f + (0.8f - height) / depth) / 0.768f};
  };
  const auto [edgeAcross, edgeDown] = seen(0.384f * aspect * 5.2f, 0.2f, 5.2f);
  EXPECT_TRUE(grass(edgeAcross - 0.01f, edgeDown)) << "the bank at the right edge, 5 m out";
  const auto [birdsAcross, birdsDown] = seen(1.3f, 0.5f, 12.5f);
  EXPECT_TRUE(grass(birdsAcross, birdsDown)) << "under the sparrows";
}

TEST_F(CranberryGpuTest, TheBlockCarriesTheLiveRingsAndTheStatisticsTheRaises) {
  for (int n = 0; n < 100; ++n) hear(true);
  const CranberryWorld& world = *effect_->world();
  const CranberryUniforms& block = effect_->uniforms();
  ASSERT_GT(world.ringCount, 0u);
  ASSERT_LT(world.ringCount, 64u);
  EXPECT_EQ(block[19], static_cast<float>(world.ringCount));
  const CranberryRing& newest = world.rings[(world.ringHead + 63) % 64];
  EXPECT_EQ(block[80], newest.x);
  EXPECT_EQ(block[82], newest.radius);
  EXPECT_EQ(block[83], newest.strength) << "the newest does not fade";
  for (std::size_t i = 80 + 4 * world.ringCount; i < 336; ++i) EXPECT_EQ(block[i], 0.0f) << i;
  EXPECT_EQ(block[0], 160.0f);
  EXPECT_EQ(block[1], 90.0f);

  while (world.raker.raised < 5 || world.raker.raiseState != 0) hear(true, 1);
  while (world.raker.raised < 6) hear(true, 0), hear(true, 1);
  // Five raises done, the sixth just begun: the first, third and fifth shook the rake.
  std::vector<StatLine> lines;
  effect_->statistics(lines);
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[0].name, "rings sent");
  EXPECT_EQ(lines[4].name, "rake raised");
  EXPECT_EQ(lines[4].count, 6u);
  EXPECT_EQ(lines[5].name, "rake shaken");
  EXPECT_EQ(lines[5].count, 3u);
  EXPECT_EQ(lines[17].name, "spread fastest m/s");
  EXPECT_EQ(lines[1].count, 1u) << "section 1 began a gathering";
}

}  // namespace
}  // namespace lum
