// Worley drawn on the software graphics: the half-size cells warped by the field, brought to a small screen
// picture, read back and compared in silence, with sound and with chosen pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "hearing/Heard.h"
#include "places/TwoPictures.h"
#include "places/PlaceScreenTest.h"
#include "places/vol1/WorleyEffect.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

// The screen the effect is drawn to; the cells are drawn at half this size, 96 by 54.
constexpr std::uint32_t kWidth = 192;
constexpr std::uint32_t kHeight = 108;

using Picture = std::vector<float>;

// Each test opens a WorleyEffect on this fixture's screen and then calls run, which hears and
// draws frames and reads the screen back.
class WorleyGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  WorleyGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  // Validation is asked for in options_ before the base SetUp runs, so it is in force for whatever
  // that set-up builds.
  void SetUp() override {
    options_.validation = true;
    PlaceScreenTest::SetUp();
  }

  // The effect is let go before the base tear-down, so it is gone before anything the base
  // releases.
  void TearDown() override {
    effect_.reset();
    PlaceScreenTest::TearDown();
  }

  // Makes a fresh effect each call, so a second open replaces the first one; `photos` is only
  // pointed to, so it must outlive the effect.
  void open(PhotoSlideshow& photos) {
    effect_ = std::make_unique<WorleyEffect>();
    context_.photos = &photos;
    ASSERT_TRUE(effect_->create(context_));
  }


  // Hears and draws `count` frames at 30 a second, then returns the screen as four floats a pixel.
  // A loud run puts 0.003 in each of 1024 spectrum bins and 0.05 in each band. seconds_ carries
  // over between calls, so a test that wants to replay the same frame times sets it back to 0.
  Picture run(int count, bool loud, std::uint32_t width = kWidth, std::uint32_t height = kHeight) {
    std::vector<float> spectrum(1024, loud ? 0.003f : 0.0f);
    for (int n = 0; n < count; ++n) {
      // seconds_ is advanced before it is used, so the first frame falls at 1/30 s rather than at
      // 0.
      const double seconds = (seconds_ += 1.0 / 30);
      FrameUniforms frame{};
      frame.time = static_cast<float>(seconds);
      // The aspect and the encoded size come from `width` and `height`, while the screen stays
      // kWidth by kHeight; this is how the one-pixel test gets a one-pixel scene.
      frame.aspect = static_cast<float>(width) / static_cast<float>(height);
      frame.low = frame.mid = frame.high = loud ? 0.05f : 0;
      Heard heard;
      heard.spectrum = spectrum;
      // With eight frames, onsets fall on frames 0 and 5.
      heard.onset = loud && n % 5 == 0;
      Hearing hearing;
      hearing.dt = 1.0 / 30;
      hearing.seconds = seconds;
      hearing.width = width;
      hearing.height = height;
      hearing.aspect = frame.aspect;
      hearing.uniforms = &frame;
      hearing.heard = &heard;
      effect_->hear(hearing);
      testing::PlaceFrameOptions options;
      options.encoded = {width, height};
      // Names the effect's scene as a picture this frame reads, when the effect has one.
      options.reads = [&](std::vector<const RenderTarget*>& reads) {
        if (effect_->scene()) reads.push_back(effect_->scene().get());
      };
      EXPECT_TRUE(testing::drawPlaceFrame(*device_, *effect_, *screen_, {kWidth, kHeight}, options));
      // Each watcher is told the frame is complete after it is drawn, before the next frame is
      // heard.
      for (const auto& watcher : effect_->frameWatchers()) watcher->frameCompleted();
    }
    return readHalves(*screen_);
  }

  float word(std::size_t offset) const { return testing::floatAt(effect_->uniforms(), offset); }

  std::unique_ptr<WorleyEffect> effect_;
  double seconds_ = 0;
};

// A silent run and a loud run over the same frame times, so any difference between the pictures
// comes from the sound alone.
TEST_F(WorleyGpuTest, TheCellsAreLitAndTheMusicMovesThem) {
  NoPicturesChosen none;
  open(none);
  const std::array<double, 2> start = effect_->drift();
  const Picture silent = run(8, false);
  EXPECT_GT(testing::lumaSpread(silent), 0.2) << "cells with lit slopes and creased borders";
  EXPECT_EQ(effect_->scene()->description().width, kWidth / 2) << "the cells are drawn at half size";
  EXPECT_EQ(effect_->drift(), start) << "silence does not drift the pattern";
  // Setting the clock back and reopening puts the loud run at the same frame times, from a fresh
  // drift, as the silent one.
  seconds_ = 0;
  open(none);
  const std::array<double, 2> loudStart = effect_->drift();
  const Picture loud = run(8, true);
  EXPECT_GT(testing::meanDifference(silent, loud), 2e-3) << "at the same frame, sound drifts, walks and jumps the cells";
  EXPECT_NE(effect_->drift(), loudStart);
}

TEST_F(WorleyGpuTest, ChosenPicturesColourTheCells) {
  testing::TwoPictures photos;
  photos.current = testing::TwoPictures::plain(*device_, 30, 30, 255);
  photos.incoming = testing::TwoPictures::plain(*device_, 255, 200, 30);
  ASSERT_TRUE(photos.current && photos.incoming);
  open(photos);
  const Picture blue = run(3, false);
  EXPECT_EQ(word(1880), 1.0f);
  double red = 0, bluer = 0;
  // The pixels are four floats each: index 0 is red and index 2 is blue.
  for (std::size_t i = 0; i < blue.size(); i += 4) {
    red += blue[i];
    bluer += blue[i + 2];
  }
  EXPECT_GT(bluer, 3 * red) << "the cells take the blue picture's colour";
  // With the fade at 1 the incoming picture takes over, and a single frame is expected to show it.
  photos.fade = 1;
  const Picture yellow = run(1, false);
  EXPECT_EQ(word(1884), 1.0f);
  double r = 0, b = 0;
  for (std::size_t i = 0; i < yellow.size(); i += 4) {
    r += yellow[i];
    b += yellow[i + 2];
  }
  EXPECT_GT(r, 3 * b) << "the picture coming in has taken over";
}

// The lit relief changes as smoothly inside each 2x2 block of the half-size picture as across the blocks' edges:
// slopes taken from differences between neighbouring pixels are shared by each block, and once the picture is
// scaled up the relief reads as steps four pixels wide.
TEST_F(WorleyGpuTest, TheReliefIsAsSmoothInsideEachTwoByTwoBlockAsAcrossIt) {
  NoPicturesChosen none;
  open(none);
  run(8, true);
  ASSERT_TRUE(effect_->scene());
  const Picture scene = readHalves(*effect_->scene());
  const std::uint32_t width = effect_->scene()->description().width;
  const std::uint32_t height = effect_->scene()->description().height;
  // Luma with the Rec. 709 weights, taken over linear channels.
  const auto luma = [&](std::uint32_t x, std::uint32_t y) {
    const float* pixel = &scene[(std::size_t{y} * width + x) * 4];
    return 0.2126 * pixel[0] + 0.7152 * pixel[1] + 0.0722 * pixel[2];
  };
  // Steps between neighbours, right and down: inside a block from an even column or row, else across an edge.
  double inside = 0, across = 0;
  int insideCount = 0, acrossCount = 0;
  const auto add = [&](bool within, double step) {
    (within ? inside : across) += step;
    ++(within ? insideCount : acrossCount);
  };
  for (std::uint32_t y = 0; y + 1 < height; ++y) {
    for (std::uint32_t x = 0; x + 1 < width; ++x) {
      // A step from an even column to the next stays inside a 2x2 block, and one from an odd
      // column crosses an edge: x 0→1 is inside, 1→2 is across. Rows work the same way.
      add(x % 2 == 0, std::abs(luma(x + 1, y) - luma(x, y)));
      add(y % 2 == 0, std::abs(luma(x, y + 1) - luma(x, y)));
    }
  }
  // Guards the ratio below: with no steps inside the blocks, the comparison would test nothing.
  ASSERT_GT(inside, 0.0);
  // If each block shared one slope, inside steps would be near zero and edge steps large; the mean
  // step across edges must stay under 1.2 times the mean step inside.
  EXPECT_LT(across / acrossCount, 1.2 * inside / insideCount) << "steps at the 2x2 blocks' edges";
}

// Halving a one-pixel picture must still give one pixel, not zero.
TEST_F(WorleyGpuTest, AOnePixelPictureGetsAOnePixelScene) {
  NoPicturesChosen none;
  open(none);
  run(1, false, 1, 1);
  ASSERT_TRUE(effect_->scene());
  EXPECT_EQ(effect_->scene()->description().width, 1u);
  EXPECT_EQ(effect_->scene()->description().height, 1u);
}

// A default EffectContext holds no device, so create must fail.
TEST(WorleyCreate, RefusesWithoutADevice) {
  WorleyEffect effect;
  EXPECT_FALSE(effect.create(EffectContext{}));
}

}  // namespace
}  // namespace lum
