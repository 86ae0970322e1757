// The nebula drawn on the software graphics: frames heard, encoded through the echo stage and shown in a small
// screen picture, read back and compared, in silence, with sound and with chosen pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "places/PlaceScreenTest.h"
#include "places/vol1/NebulaEffect.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "places/TwoPictures.h"
#include "win/PhotoSlideshow.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 90;

using Picture = std::vector<float>;

// Averages red, green and blue over every pixel of an RGBA float picture, skipping alpha.
std::array<double, 3> meanColour(const Picture& picture) {
  std::array<double, 3> sum{};
  for (std::size_t i = 0; i < picture.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) sum[c] += picture[i + c];
  }
  for (double& channel : sum) channel /= static_cast<double>(picture.size() / 4);
  return sum;
}

class NebulaGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  NebulaGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    options_.validation = true;
    PlaceScreenTest::SetUp();
  }

  void TearDown() override {
    effect_.reset();
    PlaceScreenTest::TearDown();
  }

  // Makes a fresh effect bound to photos; each test calls it before run, and calling it again
  // starts over with new state.
  void open(PhotoSlideshow& photos) {
    effect_ = std::make_unique<NebulaEffect>();
    context_.photos = &photos;
    ASSERT_TRUE(effect_->create(context_));
  }


  // Frames `count` of a 30-a-second run, loud or silent, the last one shown and read back. The hearing's picture
  // is `hearingWidth` wide (the screen's unless a test asks otherwise).
  Picture run(int count, bool loud, std::uint32_t hearingWidth = kWidth) {
    for (int n = 0; n < count; ++n) {
      // seconds_ carries on across runs, so a test resets it to compare frames at the same times.
      const double seconds = (seconds_ += 1.0 / 30);
      FrameUniforms frame{};
      frame.time = static_cast<float>(seconds);
      frame.aspect = static_cast<float>(kWidth) / kHeight;
      // Loud frames swing the bass between 0.01 and 0.07 at 7 radians a second, with mid and high
      // held fixed.
      frame.low = loud ? 0.04f + 0.03f * static_cast<float>(std::sin(seconds * 7)) : 0;
      frame.mid = loud ? 0.03f : 0;
      frame.high = loud ? 0.02f : 0;
      Hearing hearing;
      hearing.dt = 1.0 / 30;
      hearing.seconds = seconds;
      hearing.width = hearingWidth;
      hearing.height = kHeight;
      hearing.aspect = frame.aspect;
      hearing.uniforms = &frame;
      effect_->hear(hearing);
      // Each frame is drawn with the echo's second history target as the earlier picture.
      EXPECT_TRUE(testing::drawPlaceFrame(*device_, *effect_, *screen_, {kWidth, kHeight},
                                          [&] { return effect_->echo().historyB().get(); }));
    }
    return readHalves(*screen_);
  }

  // Reads a float from the effect's uniform bytes at a byte offset; the checks below depend on
  // these offsets.
  float word(std::size_t offset) const { return testing::floatAt(effect_->uniforms(), offset); }

  std::unique_ptr<NebulaEffect> effect_;
  double seconds_ = 0;
};

TEST_F(NebulaGpuTest, TheGasIsNotUniformAndTheMusicChangesIt) {
  NoPicturesChosen none;
  open(none);
  const Picture silent = run(12, false);
  EXPECT_GT(testing::lumaSpread(silent), 0.05) << "the warped gas has lanes and folds";
  EXPECT_EQ(word(1788), 0.0f) << "no picture chosen";
  // Starting again at second 0 with a new effect lets the loud run be compared frame for frame
  // with the silent one.
  seconds_ = 0;
  open(none);
  const Picture loud = run(12, true);
  EXPECT_GT(testing::meanDifference(silent, loud), 1e-3) << "at the same frame, sound moves and brightens the gas";
  // 12 frames of 1/30 s creeping at 0.05 a second would drift 0.02; the bass must push past that.
  EXPECT_GT(word(1772), 12 * 0.05 / 30) << "the bass speeds the drift";
  const Picture later = run(6, true);
  EXPECT_GT(testing::meanDifference(loud, later), 1e-3) << "the gas keeps moving";
}

TEST_F(NebulaGpuTest, ChosenPicturesShowThroughAndCrossFade) {
  testing::TwoPictures photos;
  photos.current = testing::TwoPictures::plain(*device_, 255, 20, 20);
  photos.incoming = testing::TwoPictures::plain(*device_, 20, 20, 255);
  ASSERT_TRUE(photos.current && photos.incoming);
  open(photos);
  const std::array<double, 3> red = meanColour(run(30, false));
  EXPECT_EQ(word(1788), 1.0f);
  // 30 frames of 1/30 s are one second, the amount the slideshow is expected to advance.
  EXPECT_NEAR(photos.advanced, 1.0, 1e-9) << "the slideshow moves on with the frames";
  EXPECT_GT(red[0], 2 * red[2]) << "the red picture shows through";
  photos.fade = 1;
  const std::array<double, 3> blue = meanColour(run(45, false));
  EXPECT_EQ(word(1792), 1.0f);
  EXPECT_NEAR(word(1800), 2.5f, 1e-6) << "seconds into the change";
  EXPECT_GT(blue[2], 2 * blue[0]) << "the incoming picture has faded in";
}

TEST_F(NebulaGpuTest, WithoutTrailsTheGasIsDrawnStraightToTheScreen) {
  NoPicturesChosen none;
  open(none);
  // A hearing picture 2^20 wide leaves the echo without trail targets, so the gas must still reach
  // the screen directly.
  const Picture direct = run(2, true, 1u << 20);
  EXPECT_FALSE(effect_->echo().ready()) << "no trail targets that wide";
  EXPECT_GT(testing::lumaSpread(direct), 0.05);
}

TEST(NebulaCreate, RefusesWithoutADeviceOrASlideshow) {
  NebulaEffect effect;
  // An empty context has neither a device nor a slideshow.
  EXPECT_FALSE(effect.create(EffectContext{}));
}

}  // namespace
}  // namespace lum
