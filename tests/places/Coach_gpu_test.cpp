// The Coach on the software graphics at 320×240 (a shape outside 16:9 and 16:10, so it traces at its own size):
// the picture being built from the first frame, then a dusk picture whose windows light with the music; and the
// picture of what each pixel meets drawn again only when the size or the shape changes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "places/TracedJourneyTest.h"
#include "places/vol5/CoachEffect.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

class CoachGpuTest : public testing::TracedJourneyTest<CoachEffect> {};

TEST_F(CoachGpuTest, BuiltFromTheFirstFrameThenADuskWhoseWindowsLightWithTheMusic) {
  const testing::LinearPicture first = frames(1, 0.0f);
  EXPECT_GT(testing::lumaSpread(first), 0.05) << "the picture being built, coarse: never a dark window";
  const testing::LinearPicture silent = frames(24, 0.0f);
  EXPECT_GT(testing::lumaSpread(silent), 0.3) << "sky, coach and road";
  for (float value : silent) ASSERT_TRUE(std::isfinite(value));
  const testing::LinearPicture music = frames(24, 0.6f);
  std::size_t warmer = 0, cooler = 0;
  for (std::size_t i = 0; i < music.size(); i += 4) {
    if (music[i] > silent[i] + 0.15f) ++warmer;
    if (silent[i] > music[i] + 0.15f) ++cooler;
  }
  EXPECT_GT(warmer, music.size() / 4 / 100) << "lit windows";
  EXPECT_LT(cooler, warmer / 4);
  EXPECT_GT(place_->motion().metresGone, 0.0) << "two beats a second move the coach";
}

TEST_F(CoachGpuTest, TheMeetsPictureIsDrawnAgainOnlyForANewSizeOrShape) {
  frames(3, 0.0f);
  EXPECT_EQ(place_->meetsDrawn(), 1u);
  frames(2, 0.0f, {160, 120});
  EXPECT_EQ(place_->meetsDrawn(), 2u) << "a new size";
  frames(2, 0.0f, {160, 90});
  EXPECT_EQ(place_->meetsDrawn(), 3u) << "a new size and shape";
  frames(2, 0.0f, {160, 90});
  EXPECT_EQ(place_->meetsDrawn(), 3u) << "unchanged";
}

}  // namespace
}  // namespace lum
