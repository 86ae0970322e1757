// The balloon watch speaks once a minute with the sky's counters, its running totals and the minute's longest
// frame, then starts the next minute afresh while the totals run on.
#include <gtest/gtest.h>

#include <string>

#include "places/vol4/ValleyBalloonWatch.h"

namespace lum {
namespace {

TEST(ValleyBalloonWatch, SpeaksOnceAMinuteWithTheSkysCounters) {
  ValleyBalloons sky;
  for (std::size_t i = 0; i < 3; ++i) {
    sky.balloons[i].up = 1;
    sky.balloons[i].depth = 300;
    sky.balloons[i].height = 100;
    sky.balloons[i].x = 100.0 * i;
  }
  sky.balloons[1].x = 5;  // touching the first
  sky.comeRound = 4;
  sky.changes = 2;
  sky.asks = 9;
  sky.jumps = 1;
  sky.closePasses = 3;
  sky.soundsHeard = 120;
  ValleyBalloonWatch watch;
  std::string line;
  int spoken = 0, frame = 0;
  for (; frame < 3000 && spoken == 0; ++frame) {
    if (watch.note(sky, frame == 100 ? 0.25 : 0.03125, line)) ++spoken;
  }
  EXPECT_EQ(frame, 1913) << "60 s of frames, one of them a quarter of a second";
  EXPECT_EQ(line,
            "balloon watch: 1913 frames looked at, 1913 pairs touching in all; 3 up, 4 come round, 2 changes of 9 "
            "asks, 1 leaps; 3 close passes, 120 sounds heard; the longest frame 0.250 s\n");
  EXPECT_EQ(watch.clock, 0);
  EXPECT_EQ(watch.longest, 0);
  EXPECT_FALSE(watch.note(sky, 0.03125, line));
  EXPECT_EQ(watch.frames, 1914u) << "the totals run on into the next minute";
}

}  // namespace
}  // namespace lum
