// The Filling Station on the software graphics at 320×240: dark until its bake has something to show, then the
// blue hour whose sign and pumps light with the music; and its start in a whole slot of the station clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "places/TracedJourneyTest.h"
#include "places/vol5/StationEffect.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

class StationGpuTest : public testing::TracedJourneyTest<StationEffect> {};

TEST_F(StationGpuTest, DarkUntilTracedThenABlueHourWhoseSignLightsWithTheMusic) {
  EXPECT_LT(testing::lumaSpread(frames(1, 0.0f)), 1e-3) << "nothing traced to show yet: the dark picture";
  const testing::LinearPicture silent = frames(24, 0.0f);
  EXPECT_GT(testing::lumaSpread(silent), 0.3);
  for (float value : silent) ASSERT_TRUE(std::isfinite(value));
  const testing::LinearPicture music = frames(30, 0.5f);
  std::size_t redder = 0;
  for (std::size_t i = 0; i < music.size(); i += 4) {
    if (music[i] > silent[i] + 0.1f && music[i] > music[i + 1] * 1.5f) ++redder;
  }
  EXPECT_GT(redder, music.size() / 4 / 200) << "the neon letters brighten";
  EXPECT_GT(place_->gauges().leftGlass, 0.3f);
  EXPECT_GT(place_->stationClock(), 0.0) << "the station clock runs with the beat";
}

TEST(StationStart, TheClockStartsInAWholeSlot) {
  for (std::uint32_t seed : {0u, 1u, 777u, 0xFFFFFFFFu}) {
    const double start = StationEffect::clockStartFor(seed);
    EXPECT_EQ(std::fmod(start, 16.0), 0.0) << seed;
    EXPECT_GE(start, 0.0);
    EXPECT_LE(start, 4080.0);
  }
}

}  // namespace
}  // namespace lum
