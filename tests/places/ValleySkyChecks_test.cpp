// The sky's checks: a height change is refused whenever, on its way or after it, the mover could come level
// with a neighbour in its lane; a jump is refused when its fall would cross a lane that is busy below it; and
// touching pairs are counted only among balloons in the sky.
#include <gtest/gtest.h>

#include "places/vol4/ValleySkyChecks.h"

namespace lum {
namespace {

constexpr int kMover = 0;
constexpr int kOther = 1;

// A sky with the wind blowing towards -x and one mover in the lane 400 deep at height 100.
ValleyBalloons moverSky() {
  ValleyBalloons sky;
  sky.windSign = -1;
  ValleyBalloon& mover = sky.balloons[kMover];
  mover.up = 1;
  mover.depth = 400;
  mover.height = 100;
  return sky;
}

// Places the other balloon `downwind` units downwind of the mover, in a lane `depth` deep.
void placeOther(ValleyBalloons& sky, double downwind, float depth, float height, bool changing = false) {
  ValleyBalloon& other = sky.balloons[kOther];
  other.up = 1;
  other.x = sky.balloons[kMover].x + downwind * sky.windSign;
  other.depth = depth;
  other.height = height;
  other.changeLength = changing ? 30 : 0;
}

TEST(ValleySkyChecks, ChangeHeightFollowsTheSmootherstep) {
  EXPECT_DOUBLE_EQ(valley::changeHeight(100, 160, 0), 100);
  EXPECT_DOUBLE_EQ(valley::changeHeight(100, 160, 0.5), 130);
  EXPECT_DOUBLE_EQ(valley::changeHeight(100, 160, 1), 160);
  EXPECT_DOUBLE_EQ(valley::changeHeight(100, 160, 2), 160) << "past the end it stays at the target";
  EXPECT_DOUBLE_EQ(valley::driftSpeed(100), 2);
  EXPECT_DOUBLE_EQ(valley::driftSpeed(0), valley::driftSpeed(10)) << "low down the drift keeps its floor";
}

TEST(ValleySkyChecks, AHeightChangeIsRefusedWhereItCouldMeetANeighbour) {
  struct Case {
    const char* what;
    bool other;
    double downwind;
    float depth, height;
    bool changing;
    float target;
    bool clear;
  };
  const Case cases[] = {
      {"alone in the sky", false, 0, 0, 0, false, 150, true},
      {"a neighbour changing in the lane", true, 900, 400, 400, true, 150, false},
      {"a neighbour changing in another lane", true, 0, 430, 100, true, 150, true},
      {"level in another lane", true, 0, 425, 150, false, 150, true},
      {"climbing away from a level neighbour alongside", true, 0, 400, 100, false, 150, false},
      {"staying well below a neighbour", true, 0, 400, 200, false, 130, true},
      {"far behind it, ending level and no faster", true, 500, 400, 150, false, 150, true},
      {"far behind it, ending a little above and faster", true, 500, 400, 140, false, 150, false},
      {"far ahead of it, ending above and faster", true, -500, 400, 140, false, 150, true},
      {"far ahead of it, ending below and slower", true, -500, 400, 160, false, 150, false},
      {"a higher neighbour just behind, catching up", true, -30, 400, 160, false, 150, false},
      {"a higher neighbour just ahead, pulling away", true, 30, 400, 160, false, 150, true},
  };
  for (const Case& c : cases) {
    ValleyBalloons sky = moverSky();
    if (c.other) placeOther(sky, c.downwind, c.depth, c.height, c.changing);
    EXPECT_EQ(valley::changeIsClear(sky, kMover, c.target, 100), c.clear) << c.what;
  }
}

TEST(ValleySkyChecks, AJumpIsRefusedWhenItsFallCrossesABusyLane) {
  struct Case {
    const char* what;
    double downwind;
    float depth, height;
    bool changing;
    bool clear;
  };
  // The mover is 200 up over nearly flat ground: the fall takes about 44 s and the chute drifts about 88
  // downwind. A neighbour lower than the jumper drifts on over the same time, a little faster than the chute.
  const Case cases[] = {
      {"a neighbour changing height in the lane", 1000, 400, 100, true, false},
      {"a neighbour changing height two lanes away", 0, 440, 100, true, true},
      {"a neighbour high above the jump", 0, 399, 214.5f, false, true},
      {"a neighbour below, well downwind", 160, 399, 150, false, true},
      {"a neighbour below, just downwind of where the chute lands", 100, 399, 150, false, false},
      {"a neighbour below that drifts into the fall", -60, 399, 150, false, false},
      {"a neighbour below, well upwind", -160, 399, 150, false, true},
  };
  for (const Case& c : cases) {
    ValleyBalloons sky = moverSky();
    sky.balloons[kMover].height = 200;
    placeOther(sky, c.downwind, c.depth, c.height, c.changing);
    EXPECT_EQ(valley::jumpIsClear(sky, kMover), c.clear) << c.what;
  }
  EXPECT_TRUE(valley::jumpIsClear(moverSky(), kMover)) << "alone in the sky";
}

TEST(ValleySkyChecks, TouchingPairsCountsOverlapsInTheSkyOnly) {
  struct Case {
    const char* what;
    double across;
    float deeper, higher;
    bool otherUp, closePassAlongside;
    int pairs;
  };
  // Two plain balloons touch when closer than 18.2 and less than 27.3 apart in height.
  const Case cases[] = {
      {"one in the other", 0, 0, 0, true, false, 1},
      {"just overlapping across", 18, 0, 0, true, false, 1},
      {"just apart across", 18.3, 0, 0, true, false, 0},
      {"overlapping on a slant", 12, 12, 0, true, false, 1},
      {"apart on a slant", 13, 13, 0, true, false, 0},
      {"just level enough", 0, 0, 27.2f, true, false, 1},
      {"just apart in height", 0, 0, 27.4f, true, false, 0},
      {"the other not in the sky", 0, 0, 0, false, false, 0},
      {"with the close-pass balloon too", 0, 0, 0, true, true, 3},
  };
  for (const Case& c : cases) {
    ValleyBalloons sky = moverSky();
    placeOther(sky, 0, 400 + c.deeper, 100 + c.higher);
    sky.balloons[kOther].x = c.across;
    sky.balloons[kOther].up = c.otherUp ? 1 : 0;
    sky.closePass = sky.balloons[kMover];
    sky.closePassUp = c.closePassAlongside ? 1 : 0;
    EXPECT_EQ(valley::touchingPairs(sky), c.pairs) << c.what;
  }
  ValleyBalloons sky = moverSky();
  sky.closePass = sky.balloons[kMover];
  EXPECT_EQ(valley::touchingPairs(sky), 0) << "the close-pass balloon counts only while up";
}

}  // namespace
}  // namespace lum
