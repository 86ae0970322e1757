// Fortress Fromage drawn on the software graphics at 320×180: nothing before its scenery is baked, then a
// sunset over a meadow with the cheese and the cannon, no flat colour; with the beats running the cannon fires,
// and the frame differs from the one in silence.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "places/PlaceScreenTest.h"
#include "places/vol3/cheese/FortressEffect.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

class FortressGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  FortressGpuTest() : PlaceScreenTest({320, 180}) {}

  testing::LinearPicture frame(FortressEffect& fortress, double clock, bool music) {
    Hearing hearing = screenHearing();
    hearing.dt = 1.0 / 10;
    hearing.beats = music ? clock * 4.0 : 0.0;
    fortress.hear(hearing);
    // The frame drawn with both baked pictures handed to the screen pass that samples them.
    testing::PlaceFrameOptions options;
    options.reads = [&fortress](std::vector<const RenderTarget*>& reads) {
      for (int which = 0; which < 2; ++which) {
        if (fortress.scenery(which)) reads.push_back(fortress.scenery(which).get());
      }
    };
    EXPECT_TRUE(testing::drawPlaceFrame(device(), fortress, *screen_, size_, options));
    return readHalves(*screen_);
  }

  testing::ScopedEnvironment environment_;
};

TEST_F(FortressGpuTest, BakesItsSceneryThenFiresOnTheBeats) {
  environment_.set("LUM_FORTRESS_CHEESE", "2");
  std::unique_ptr<FortressEffect> music = openPlace<FortressEffect>();
  std::unique_ptr<FortressEffect> silence = openPlace<FortressEffect>();
  ASSERT_TRUE(music && silence);
  EXPECT_FALSE(music->baked());
  testing::LinearPicture withMusic, inSilence;
  for (int n = 1; n <= 36; ++n) {
    withMusic = frame(*music, n / 10.0, true);
    if (n <= 2) inSilence = frame(*silence, n / 10.0, false);
  }
  EXPECT_TRUE(music->baked());
  EXPECT_EQ(music->show().cheese(), 2u);
  EXPECT_GT(music->show().shotsFired(), 0u);
  EXPECT_EQ(silence->show().shotsFired(), 0u);
  EXPECT_GT(testing::lumaSpread(inSilence), 0.05) << "sky, meadow, wall and cheese";
  EXPECT_GT(testing::meanDifference(withMusic, inSilence), 1e-3);
}

TEST_F(FortressGpuTest, RefusesWithoutARenderDevice) {
  FortressEffect fortress;
  EXPECT_FALSE(fortress.create(EffectContext{}));
}

}  // namespace
}  // namespace lum
