// The Potter's Wheel on the software graphics at 320×240: dark until the studio is traced, then the studio with
// the lump on the wheel; music throws the pot up into the wall behind it, and the light probe stays 64 by 64.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "places/TracedJourneyTest.h"
#include "places/vol4/WheelEffect.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

class WheelGpuTest : public testing::TracedJourneyTest<WheelEffect> {
 protected:
  // The mean difference of two pictures' red, green and blue over a box of pixels.
  static double boxDifference(const testing::LinearPicture& a, const testing::LinearPicture& b, int x0, int y0, int x1,
                              int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::size_t at = (std::size_t(y) * kScreen.width + std::size_t(x)) * 4;
        for (int c = 0; c < 3; ++c) sum += std::fabs(a[at + c] - b[at + c]);
      }
    }
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
  }
};

TEST_F(WheelGpuTest, DarkUntilTracedThenMusicThrowsThePotUpAgainstTheWall) {
  EXPECT_LT(testing::lumaSpread(frames(1, 0.0f)), 1e-3) << "nothing traced to show yet: the dark picture";
  const testing::LinearPicture silent = frames(10, 0.0f, kScreen, 0.1);
  EXPECT_GT(testing::lumaSpread(silent), 0.2);
  for (float value : silent) ASSERT_TRUE(std::isfinite(value));
  const float lump = place_->clay().record(false)[0];
  const testing::LinearPicture music = frames(15, 0.6f, kScreen, 0.1);
  EXPECT_GT(place_->clay().record(false)[0], lump + 0.1f) << "the pot rises with the music";
  // Above the lump's rim, where the silent picture shows the wall, the grown pot now stands; the shelves' wall
  // far from it changes only by the trace's grain.
  const double overPot = boxDifference(silent, music, 72, 112, 84, 126);
  const double wall = boxDifference(silent, music, 280, 150, 300, 170);
  EXPECT_GT(overPot, 0.05);
  EXPECT_GT(overPot, 4 * wall);
  EXPECT_EQ(place_->probe().width, WheelEffect::kProbeSide);
  EXPECT_EQ(place_->probe().height, WheelEffect::kProbeSide);
}

}  // namespace
}  // namespace lum
