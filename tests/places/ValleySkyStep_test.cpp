// One frame of the balloons' sky: no time changes nothing, a long frame counts as a tenth of a second, height
// changes end on their target, balloons drift faster higher up and come round after crossing the view, burners
// light one a sound, trucks wrap along the road, a jump falls, opens, lands and fades, and a whole sky replays
// the same from one seed and one run of sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "places/vol4/ValleySkyChecks.h"
#include "places/vol4/ValleySkyStep.h"

namespace lum {
namespace {

constexpr std::uint16_t kOnset = 0x0001;
constexpr std::uint16_t kKick = 0x0100;

// An empty sky blowing towards -x with one plain balloon in the middle of the view.
ValleyBalloons oneBalloonSky() {
  ValleyBalloons sky;
  sky.windSign = -1;
  sky.scale = 0.95f;
  sky.seed = 7;
  sky.closePassCountdown = 1000;
  sky.jumpCountdown = 1000;
  for (ValleyTruck& truck : sky.trucks) truck = {500, 1, 1};
  ValleyBalloon& b = sky.balloons[0];
  b.up = 1;
  b.depth = 300;
  b.height = 100;
  b.askCountdown = 1000;
  // Cover this deep over the ground leaves no height in view for the empty slots: they stay out of the sky.
  sky.terrain.cover = 1e5f;
  return sky;
}

TEST(ValleySkyStep, SoundFlagsCountOnsetAndKickOnceEach) {
  const struct {
    std::uint16_t flags;
    int events;
  } cases[] = {{0, 0}, {kOnset, 1}, {0x00FF, 1}, {kKick, 1}, {0xFF00, 1}, {kOnset | kKick, 2}};
  for (const auto& c : cases) EXPECT_EQ(valley::soundEvents(c.flags), c.events) << c.flags;
}

TEST(ValleySkyStep, TimeMovesTheSkyAtMostATenthOfASecondAFrame) {
  const ValleyBalloons before = oneBalloonSky();
  for (const double dt : {0.0, -1.0, std::nan("")}) {
    const ValleyBalloons after = valley::stepBalloons(before, dt, kOnset);
    EXPECT_EQ(after.balloons[0].x, before.balloons[0].x) << dt;
    EXPECT_EQ(after.soundsHeard, 0u) << dt;
  }
  const struct {
    double dt;
    double moved;
  } cases[] = {{0.05, -0.1}, {0.1, -0.2}, {2.0, -0.2}};
  for (const auto& c : cases) {
    EXPECT_NEAR(valley::stepBalloons(before, c.dt, 0).balloons[0].x, c.moved, 1e-12) << c.dt;
    EXPECT_NEAR(valley::stepBalloons(before, c.dt, 0).trucks[0].position, 500 + 11 * std::min(c.dt, 0.1), 1e-3);
  }
}

TEST(ValleySkyStep, AHeightChangeEndsOnItsTarget) {
  ValleyBalloons sky = oneBalloonSky();
  ValleyBalloon& b = sky.balloons[0];
  b.changeFrom = 100;
  b.changeTo = 140;
  b.changeLength = 1;
  sky = valley::stepBalloons(sky, 0.1, 0);
  EXPECT_GT(sky.balloons[0].height, 100);
  EXPECT_LT(sky.balloons[0].height, 101) << "the smootherstep starts gently";
  for (int frame = 0; frame < 10; ++frame) sky = valley::stepBalloons(sky, 0.1, 0);
  EXPECT_FLOAT_EQ(sky.balloons[0].height, 140);
  EXPECT_EQ(sky.balloons[0].changeLength, 0);
}

TEST(ValleySkyStep, ABalloonThatCrossesTheViewComesRound) {
  ValleyBalloons sky = oneBalloonSky();
  sky.balloons[0].x = -(0.95 * 300 + 40) + 0.1;
  sky = valley::stepBalloons(sky, 0.1, 0);
  EXPECT_EQ(sky.comeRound, 1u);
  EXPECT_EQ(sky.balloons[0].laps, 1u);
  if (sky.balloons[0].up != 0) {
    EXPECT_GT(sky.balloons[0].x, 0) << "it comes back in upwind";
  }
}

TEST(ValleySkyStep, EachSoundLightsOneBurnerAndTheGlowFollows) {
  ValleyBalloons sky = oneBalloonSky();
  ValleyBalloon& second = sky.balloons[1];
  second = sky.balloons[0];
  second.x = 200;
  sky = valley::stepBalloons(sky, 0.05, kOnset | kKick);
  EXPECT_EQ(sky.burns, 2u);
  EXPECT_EQ(sky.soundsHeard, 2u);
  EXPECT_GT(sky.balloons[0].burner, 0.35);
  EXPECT_GT(sky.balloons[1].burner, 0.35);
  EXPECT_NEAR(sky.balloons[0].glow, 1 - std::exp(-0.05 / 0.18), 1e-9);
  // Both burners are on: the next sound finds nothing to light.
  sky = valley::stepBalloons(sky, 0.05, kOnset);
  EXPECT_EQ(sky.burns, 2u);
  EXPECT_EQ(sky.soundsHeard, 3u);
  for (int frame = 0; frame < 60; ++frame) sky = valley::stepBalloons(sky, 0.1, 0);
  EXPECT_EQ(sky.balloons[0].burner, 0);
  EXPECT_LT(sky.balloons[0].glow, 0.01) << "the glow dies away once the burner is out";
}

TEST(ValleySkyStep, ABurnerHiddenBehindANearerEnvelopeIsNotLit) {
  // Seen from the viewer, a burner 600 deep at height 190 sits where the middle of the envelope 300 deep at
  // height 100 is; 30 across it is in the clear.
  const struct {
    double across;
    std::uint64_t burns;
  } cases[] = {{0, 0}, {30, 1}};
  for (const auto& c : cases) {
    ValleyBalloons sky = oneBalloonSky();
    ValleyBalloon& behind = sky.balloons[1];
    behind = sky.balloons[0];
    behind.depth = 600;
    behind.height = 190;
    behind.x = c.across;
    sky.balloons[0].glow = 0.5;  // the nearer one cannot light
    EXPECT_EQ(valley::stepBalloons(sky, 0.05, kOnset).burns, c.burns) << c.across;
  }
}

TEST(ValleySkyStep, TrucksWrapAlongTheRoad) {
  ValleyBalloons sky = oneBalloonSky();
  sky.trucks[0] = {1799.5f, 1, 1};
  sky.trucks[1] = {20.5f, -1, 1};
  sky = valley::stepBalloons(sky, 0.1, 0);
  EXPECT_EQ(sky.trucks[0].position, 20);
  EXPECT_EQ(sky.trucks[1].position, 1800);
}

TEST(ValleySkyStep, AJumpFallsOpensItsChuteLandsAndFades) {
  ValleyBalloons sky = oneBalloonSky();
  sky.jumpOn = 1;
  sky.jumper = 0;
  sky.jumperHeight = 100;
  double clock = 0;
  float fastest = 0;
  while (sky.landed == 0 && clock < 60) {
    sky = valley::stepBalloons(sky, 0.05, 0);
    clock += 0.05;
    fastest = std::max(fastest, sky.fallSpeed);
  }
  EXPECT_EQ(sky.landed, 1);
  EXPECT_EQ(sky.jumperHeight, 0);
  EXPECT_EQ(sky.chute, 1);
  EXPECT_NEAR(fastest, 9.81 * 2.2, 0.6) << "free fall for 2.2 s, then the chute brakes";
  EXPECT_NEAR(sky.fallSpeed, 5, 0.01);
  EXPECT_LT(sky.jumperX, 0) << "the open chute drifts with the wind";
  for (int frame = 0; frame < 61; ++frame) sky = valley::stepBalloons(sky, 0.05, 0);
  EXPECT_EQ(sky.jumpOn, 0);
  EXPECT_EQ(sky.jumper, -1);
}

ValleyBalloons playedSky(std::uint64_t seed) {
  ValleyBalloons sky;
  valley::resetFlock(sky, 1.2f, seed, -1, ValleyShape{});
  for (int frame = 0; frame < 3600; ++frame) {
    sky = valley::stepBalloons(sky, 1.0 / 30, frame % 15 == 0 ? kOnset : frame % 15 == 7 ? kKick : 0);
  }
  return sky;
}

TEST(ValleySkyStep, AWholeSkyReplaysFromItsSeedAndKeepsBusy) {
  const ValleyBalloons first = playedSky(11), again = playedSky(11);
  EXPECT_EQ(first.soundsHeard, 480u);
  EXPECT_GT(first.burns, 100u);
  EXPECT_GT(first.asks, 0u);
  EXPECT_GT(first.changes, 0u);
  EXPECT_GT(first.comeRound, 0u);
  EXPECT_GT(first.closePasses, 0u);
  EXPECT_GT(first.jumps, 0u);
  EXPECT_EQ(again.burns, first.burns);
  EXPECT_EQ(again.asks, first.asks);
  EXPECT_EQ(again.changes, first.changes);
  EXPECT_EQ(again.jumps, first.jumps);
  for (std::size_t i = 0; i < ValleyBalloons::kBalloons; ++i) {
    EXPECT_EQ(again.balloons[i].x, first.balloons[i].x) << i;
    EXPECT_EQ(again.balloons[i].height, first.balloons[i].height) << i;
  }
  EXPECT_EQ(valley::touchingPairs(first), 0);
}

}  // namespace
}  // namespace lum
