// Derizid Evi drawn on the software graphics at 320×180: a star over dark space that music and silence part,
// with the teapot visitor in flight; a corner drawn at half the size and brought up to the screen shows the same
// scene as the whole target drawn at full size; a frame of no size records and draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "places/vol1/SunEffect.h"
#include "render/DeviceFixture.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320, kHeight = 180;

using Picture = std::vector<float>;

Picture upsideDown(const Picture& picture) {
  Picture turned(picture.size());
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    std::copy_n(picture.begin() + 4 * kWidth * y, 4 * kWidth, turned.begin() + 4 * kWidth * (kHeight - 1 - y));
  }
  return turned;
}

// Blocks of 10 × 10 pixels averaged: the star, its limb and the planets stay, the stars and the finest grain,
// which a smaller corner cannot hold, go.
Picture coarse(const Picture& picture) {
  constexpr std::uint32_t kBlock = 10;
  Picture blocks(4 * (kWidth / kBlock) * (kHeight / kBlock), 0.0f);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const std::size_t block = (y / kBlock) * (kWidth / kBlock) + x / kBlock;
      for (std::size_t c = 0; c < 4; ++c) {
        blocks[4 * block + c] += picture[4 * (std::size_t{kWidth} * y + x) + c] / (kBlock * kBlock);
      }
    }
  }
  return blocks;
}

double coarseDifference(const Picture& a, const Picture& b) { return testing::meanDifference(coarse(a), coarse(b)); }

Picture mirrored(const Picture& picture) {
  Picture turned(picture.size());
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      std::copy_n(picture.begin() + 4 * (kWidth * y + x), 4, turned.begin() + 4 * (kWidth * y + kWidth - 1 - x));
    }
  }
  return turned;
}

class SunGpuTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    options_.validation = true;
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    screen_ = device_->createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    depth_ = testing::makeScreenDepth(*device_, {kWidth, kHeight});
    ASSERT_TRUE(screen_ && depth_);
    environment_.set("LUM_SUN_SEED", "7");
  }

  void TearDown() override {
    screen_.reset();
    depth_ = {};
    DeviceTest::TearDown();
  }

  std::unique_ptr<SunEffect> open() {
    auto effect = std::make_unique<SunEffect>();
    EffectContext context;
    context.device = device_;
    EXPECT_TRUE(effect->create(context));
    return effect;
  }

  // `frames` frames of a thirtieth of a second, with loud bands, kicks and strong onsets when `music`; the last
  // one drawn and read back.
  Picture play(SunEffect& effect, int frames, bool music, std::uint32_t width = kWidth) {
    FrameUniforms uniforms{};
    uniforms.aspect = static_cast<float>(kWidth) / kHeight;
    uniforms.low = music ? 0.4f : 0;
    uniforms.mid = music ? 0.1f : 0;
    uniforms.high = music ? 0.02f : 0;
    Heard heard;
    heard.kick = heard.onset = music;
    heard.kickStrength = 1.2f;
    heard.onsetStrength = 2.5f;
    Hearing hearing;
    hearing.dt = 1.0 / 30;
    hearing.width = width;
    hearing.height = width ? kHeight : 0;
    hearing.aspect = uniforms.aspect;
    hearing.uniforms = &uniforms;
    hearing.heard = &heard;
    for (int i = 0; i < frames; ++i) {
      hearing.seconds = i / 30.0;
      effect.hear(hearing);
      testing::PlaceFrameOptions options;
      options.depth = &depth_;
      options.reads = [&effect](std::vector<const RenderTarget*>& reads) {
        if (effect.sceneTarget()) reads.push_back(effect.sceneTarget().get());
      };
      EXPECT_TRUE(testing::drawPlaceFrame(*device_, effect, *screen_, {kWidth, kHeight}, options));
      for (const auto& buffer : effect.frameWatchers()) buffer->frameCompleted();
    }
    return readHalves(*screen_);
  }

  testing::ScopedEnvironment environment_;
  std::shared_ptr<RenderTarget> screen_;
  testing::ScreenDepth depth_;
};

TEST_F(SunGpuTest, AStarInSpaceThatMusicAndSilencePart) {
  environment_.set("LUM_SUN_SCALE", "1");
  const std::unique_ptr<SunEffect> quiet = open();
  const Picture silence = play(*quiet, 6, false);
  EXPECT_GT(testing::lumaSpread(silence), 1.0) << "a bright star over dark space";

  environment_.set("LUM_SUN_TEAPOT", "0");
  const std::unique_ptr<SunEffect> loud = open();
  const Picture music = play(*loud, 6, true);
  EXPECT_TRUE(loud->visitorDrawn()) << "the first visitor search starts on the first frame";
  EXPECT_EQ(loud->frameWatchers().size(), 2u);
  EXPECT_GT(loud->scene().flaresAlive(), 0);
  EXPECT_GT(loud->scene().archesAlive(), 0);
  EXPECT_GT(testing::meanDifference(silence, music), 2e-3) << "flares, arches and the ring of the music";
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(SunGpuTest, AHalfSizedCornerShowsTheWholeSceneAndAnEmptyFrameDrawsNothing) {
  environment_.set("LUM_SUN_SCALE", "1");
  const std::unique_ptr<SunEffect> whole = open();
  const Picture full = play(*whole, 2, false);
  environment_.set("LUM_SUN_SCALE", "0.5");
  const std::unique_ptr<SunEffect> corner = open();
  const Picture half = play(*corner, 2, false);
  EXPECT_EQ(corner->scaledWidth(), 160u);
  EXPECT_EQ(corner->scaledHeight(), 90u);
  // A corner taken from the wrong place, turned or scaled wrongly moves the star, its limb and the planets.
  EXPECT_LT(coarseDifference(full, half), 0.25 * coarseDifference(full, upsideDown(full)));
  EXPECT_LT(coarseDifference(full, half), 0.25 * coarseDifference(full, mirrored(full)));
  EXPECT_GT(testing::lumaSpread(half), 1.0);

  play(*corner, 1, false, 0);
  EXPECT_FALSE(corner->ready()) << "a frame of no size makes no target";
  const Picture cleared = play(*corner, 1, false, 0);
  EXPECT_LT(testing::lumaSpread(cleared), 1e-6) << "nothing drawn over the cleared screen";
}

// Along rays out from the star's centre (the camera looks at it), across its limb: the darkened edge of the disc
// runs into the corona's glow. A pixel ring on the limb darker than both the disc inside it and the corona outside
// it, whole or from a corner scaled up, reads as a dark stair-stepped rim.
TEST_F(SunGpuTest, TheLimbHasNoDarkRim) {
  // The limb's angle seen from 6.4 units away, over the lens's 0.29 for each half height of the picture.
  const double radius = 0.5 * kHeight * std::tan(std::asin(1.0 / 6.4)) / 0.29;
  const auto luma = [](const Picture& picture, double x, double y) {
    const std::size_t at = 4 * (std::size_t(std::lround(y)) * kWidth + std::size_t(std::lround(x)));
    return 0.2126 * picture[at] + 0.7152 * picture[at + 1] + 0.0722 * picture[at + 2];
  };
  for (const char* scale : {"1", "0.5"}) {
    SCOPED_TRACE(scale);
    environment_.set("LUM_SUN_SCALE", scale);
    const std::unique_ptr<SunEffect> sun = open();
    const Picture picture = play(*sun, 2, false);
    // Rays upwards only: the planets pass in front of the star below its middle, seen from above their plane.
    int rims = 0;
    for (int ray = 0; ray < 24; ++ray) {
      const double angle = M_PI * (1.2 + 0.6 * ray / 23);
      std::vector<double> profile;
      for (double r = 0.8 * radius; r < 1.2 * radius; r += 0.5) {
        profile.push_back(luma(picture, 0.5 * kWidth + r * std::cos(angle), 0.5 * kHeight + r * std::sin(angle)));
      }
      // A sample darker than the four pixels on either side of it, taken together (a lone star is no rim).
      const auto mean = [&](std::size_t from) {
        return std::accumulate(profile.begin() + long(from), profile.begin() + long(from) + 8, 0.0) / 8;
      };
      for (std::size_t i = 8; i + 8 < profile.size(); ++i) {
        const double sides = std::min(mean(i - 8), mean(i + 1));
        if (profile[i] < 0.7 * sides && sides > 0.1) {
          ++rims;
          break;
        }
      }
    }
    EXPECT_EQ(rims, 0) << "rays crossing a dark rim on the limb";
  }
}

}  // namespace
}  // namespace lum
