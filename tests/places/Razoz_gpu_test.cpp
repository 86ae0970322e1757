// Razoz drawn on the software graphics: the warp field rendered from the points, the sheet drawn in a small
// screen picture, read back and compared in silence, with sound and with chosen pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "places/TwoPictures.h"
#include "places/PlaceScreenTest.h"
#include "places/vol1/MorphEffect.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

// At 192 wide, a sixteenth is 192 / 16 = 12, the value word(1868) is expected to hold.
constexpr std::uint32_t kWidth = 192;
constexpr std::uint32_t kHeight = 108;

using Picture = std::vector<float>;

class RazozGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  RazozGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    options_.validation = true;
    PlaceScreenTest::SetUp();
  }

  // The effect is released before the base tear-down runs.
  void TearDown() override {
    effect_.reset();
    PlaceScreenTest::TearDown();
  }

  // Each call replaces the effect with a fresh one. The photos are held only by pointer in the
  // context, so they must outlive the effect.
  void open(PhotoSlideshow& photos) {
    effect_ = std::make_unique<MorphEffect>();
    context_.photos = &photos;
    ASSERT_TRUE(effect_->create(context_));
  }


  // Frames at 30 a second, loud ones rising and falling so that the points are kicked again and again.
  Picture run(int count, bool loud) {
    for (int n = 0; n < count; ++n) {
      // seconds_ carries across calls, so a second run continues the clock unless a test sets it
      // back to 0.
      const double seconds = (seconds_ += 1.0 / 30);
      FrameUniforms frame{};
      frame.time = static_cast<float>(seconds);
      frame.aspect = static_cast<float>(kWidth) / kHeight;
      // A loud run sets every band to 0.06 in the first two of every eight frames and to 0
      // otherwise.
      for (float& band : frame.bands) band = loud && n % 8 < 2 ? 0.06f : 0;
      Hearing hearing;
      hearing.dt = 1.0 / 30;
      hearing.seconds = seconds;
      hearing.width = kWidth;
      hearing.height = kHeight;
      hearing.aspect = frame.aspect;
      hearing.uniforms = &frame;
      effect_->hear(hearing);
      EXPECT_EQ(effect_->frameWatchers().size(), 1u) << "the points were uploaded";
      EXPECT_TRUE(testing::drawPlaceFrame(*device_, *effect_, *screen_, {kWidth, kHeight},
                                          [&] { return effect_->field().get(); }));
      // Each watcher is told its frame finished before the next hear call.
      for (const auto& watcher : effect_->frameWatchers()) watcher->frameCompleted();
    }
    return readHalves(*screen_);
  }

  // One float is read from the effect's uniforms at the given offset.
  float word(std::size_t offset) const { return testing::floatAt(effect_->uniforms(), offset); }

  std::unique_ptr<MorphEffect> effect_;
  double seconds_ = 0;
};

TEST_F(RazozGpuTest, TheMusicPullsTheSheet) {
  NoPicturesChosen none;
  open(none);
  const Picture silent = run(10, false);
  EXPECT_GT(testing::lumaSpread(silent), 0.2) << "without pictures the sheet shows its lattice";
  EXPECT_EQ(word(1880), 0.0f);
  EXPECT_EQ(word(1868), 12.0f) << "the field is a sixteenth of the picture";
  EXPECT_EQ(word(1872), 8.0f);
  // Resetting the clock and reopening make the loud run draw the same frame times as the silent
  // one.
  seconds_ = 0;
  open(none);
  const Picture loud = run(10, true);
  EXPECT_GT(testing::meanDifference(silent, loud), 2e-3) << "at the same frame the pulled sheet differs from the resting one";
}

TEST_F(RazozGpuTest, ChosenPicturesCoverTheSheetAndCrossFade) {
  testing::TwoPictures photos;
  photos.current = testing::TwoPictures::plain(*device_, 255, 30, 30);
  photos.incoming = testing::TwoPictures::plain(*device_, 30, 255, 30);
  ASSERT_TRUE(photos.current && photos.incoming);
  open(photos);
  const Picture red = run(3, false);
  EXPECT_EQ(word(1880), 1.0f);
  // The middle pixel's red is at index 4 · (54 · 192 + 96) = 41856, four floats per pixel.
  const std::size_t middle = 4 * (kHeight / 2 * kWidth + kWidth / 2);
  EXPECT_GT(red[middle], 0.8f);
  EXPECT_LT(red[middle + 1], 0.1f);
  photos.fade = 0.5f;
  const Picture half = run(1, false);
  EXPECT_NEAR(half[middle], half[middle + 1], 0.05f) << "halfway through the change both show equally";
  // Four frames of 1/30 s have run, three and then one, so the slideshow advanced 4/30 s.
  EXPECT_NEAR(photos.advanced, 4.0 / 30, 1e-9);
}

TEST(RazozCreate, RefusesWithoutADevice) {
  MorphEffect effect;
  EXPECT_FALSE(effect.create(EffectContext{}));
}

}  // namespace
}  // namespace lum
