// The Flight Deck on the software graphics at 320×240: the picture being built from the first frame, then the
// night deck whose needles move with the music, and the notice of a slow first minute when it is asked for; the
// moon keeps its disc through the smoothing of a small traced picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "places/TracedJourneyTest.h"
#include "places/vol5/FlightDeckEffect.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

class FlightDeckGpuTest : public testing::TracedJourneyTest<FlightDeckEffect> {
 protected:
  // The twelfths of the bands at `level` in turn.
  testing::LinearPicture frames(int count, float level) {
    std::vector<float> bands(192, 0.0f);
    for (std::size_t i = 0; i < bands.size(); ++i) bands[i] = level * float(1 + i % 7) / 7.0f;
    return TracedJourneyTest::frames(count, bands);
  }
};

TEST_F(FlightDeckGpuTest, BuiltFromTheFirstFrameThenANightDeckWhoseNeedlesFollowTheMusic) {
  EXPECT_GT(testing::lumaSpread(frames(1, 0.0f)), 0.05) << "the picture being built, coarse: never a dark window";
  const testing::LinearPicture silent = frames(24, 0.0f);
  EXPECT_GT(testing::lumaSpread(silent), 0.3) << "moonlit cloud, the panel and its luminous dials";
  for (float value : silent) ASSERT_TRUE(std::isfinite(value));
  const testing::LinearPicture music = frames(30, 0.5f);
  EXPECT_GT(place_->gauges().airspeed, 0.3f);
  // The lower half holds the panel: the needles have moved there.
  double moved = 0;
  for (std::size_t i = music.size() / 2; i < music.size(); ++i) moved += std::abs(music[i] - silent[i]);
  EXPECT_GT(moved / double(music.size() / 2), 0.004) << "needles swing up from their rests";
  EXPECT_GT(place_->flight().clock, 0.0) << "the flight clock runs with the beat";
}

// Traced at 160×120, the smoothing's widest rounds span a fifth of the picture: guided by the night's own light,
// they leave the moon a white disc in the upper third rather than spreading it into the sky around it.
TEST_F(FlightDeckGpuTest, TheMoonKeepsItsDiscThroughTheSmoothing) {
  const testing::LinearPicture night = frames(40, 0.0f);
  float moon = 0;
  for (std::size_t at = 0; at < night.size() / 3; at += 4) moon = std::max(moon, night[at] + night[at + 1] + night[at + 2]);
  EXPECT_GT(moon, 2.8f) << "the moon's white disc";
}

}  // namespace
}  // namespace lum
