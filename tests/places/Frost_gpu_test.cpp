// Frost on the software graphics at 160x90: without a device it refuses with one line; in silence the picture
// (lights, tunnel and car, not flat) stands still and the glass stays bare; with music and kicks the frost's
// mask fills as it grows and the picture differs from the silent one.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol4/FrostEffect.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

class FrostGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  FrostGpuTest() : PlaceScreenTest({160, 90}) {}

  testing::LinearPicture frame(FrostEffect& place, bool music, bool kick) {
    Hearing hearing = screenHearing();
    bands_.assign(192, music ? 0.4f : 0.0f);
    wave_.assign(256, music ? 0.3f : 0.0f);
    hearing.bands = bands_.data();
    hearing.bandCount = bands_.size();
    hearing.wave = wave_;
    hearing.dt = 0.1;
    hearing.seconds = seconds_ += 0.1;
    hearing.beats = seconds_ * 2;
    hearing.kick = kick && music;
    place.hear(hearing);
    testing::PlaceFrameOptions options;
    options.reads = [&place](std::vector<const RenderTarget*>& reads) {
      for (const RenderTarget* target : place.shownTargets()) reads.push_back(target);
    };
    EXPECT_TRUE(testing::drawPlaceFrame(device(), place, *screen_, size_, options));
    return readHalves(*screen_);
  }

  // The mean red: what the mask shows of the frost's cover.
  static double meanRed(const testing::LinearPicture& picture) {
    double sum = 0;
    for (std::size_t index = 0; index < picture.size(); index += 4) sum += picture[index];
    return sum / double(picture.size() / 4);
  }

  std::vector<float> bands_;
  std::vector<float> wave_;
  double seconds_ = 0;
};

TEST_F(FrostGpuTest, WithoutADeviceItRefusesWithOneLine) {
  FrostEffect place;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(place.create(EffectContext{}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "FrostEffect 1.0: needs a render device.\n");
}

TEST_F(FrostGpuTest, SilenceLeavesTheGlassBareAndThePictureStill) {
  std::unique_ptr<FrostEffect> place = openPlace<FrostEffect>();
  ASSERT_TRUE(place);
  const testing::LinearPicture first = frame(*place, false, false);
  EXPECT_GT(testing::lumaSpread(first), 0.05) << "lights, road and car, not a flat picture";
  const testing::LinearPicture later = frame(*place, false, true);
  EXPECT_LT(testing::meanDifference(first, later), 1e-6) << "nothing grows or moves in silence";
}

TEST_F(FrostGpuTest, MusicGrowsFrostThatTheMaskShowsAndSilenceGrowsNone) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_FROST_MASK", "1");
  std::unique_ptr<FrostEffect> loud = openPlace<FrostEffect>(), quiet = openPlace<FrostEffect>();
  ASSERT_TRUE(loud && quiet);
  const testing::LinearPicture grown = frame(*loud, true, true), bare = frame(*quiet, false, true);
  EXPECT_EQ(meanRed(bare), 0.0);
  EXPECT_GT(meanRed(grown), 1e-4) << "the kick's crystal and the music's steps froze part of the glass";
}

TEST_F(FrostGpuTest, AtTheSameFrameMusicChangesThePicture) {
  std::unique_ptr<FrostEffect> loud = openPlace<FrostEffect>(), quiet = openPlace<FrostEffect>();
  ASSERT_TRUE(loud && quiet);
  const testing::LinearPicture withMusic = frame(*loud, true, true), silent = frame(*quiet, false, false);
  EXPECT_GT(testing::meanDifference(withMusic, silent), 1e-3);
}

}  // namespace
}  // namespace lum
