#include "hearing/BeatClock.h"

#include <gtest/gtest.h>

#include <cmath>

#include "hearing/BeatLock.h"
#include "hearing/PlaceHearing.h"

namespace {

TEST(BeatClock, TakesOnlyConfidentTempoGuessesInRange) {
  struct Case {
    float guess, confidence;
    double tempo;
  };
  for (const Case c : {Case{210, 0.9f, 120}, Case{100, 0.3f, 120}, Case{60, 0.4f, 60}, Case{200, 1, 200}}) {
    lum::BeatClock clock;
    clock.advance(1.0 / 60, c.guess, c.confidence, false, false, false);
    EXPECT_EQ(clock.tempo, c.tempo) << c.guess << " " << c.confidence;
  }
}

TEST(BeatClock, OnsetsMeasureTheDistanceToTheNearestBeat) {
  lum::BeatClock clock;
  clock.phase = 7.8;
  clock.advance(1e-9, 0, 0, true, false, false);
  EXPECT_NEAR(clock.phaseError, 0.2, 1e-6);
  clock.phase = 7.3;
  clock.advance(1e-9, 0, 0, true, false, false);
  EXPECT_NEAR(clock.phaseError, -0.3, 1e-6);
}

TEST(BeatClock, LandsShortOfTheNextBeatInSilenceAndNeverPassesIt) {
  lum::BeatClock clock;
  for (int i = 0; i < 70; ++i) clock.advance(1.0 / 60, 120, 1, false, false, false);
  const double nextBeat = std::floor(clock.phase) + 1;
  for (int i = 0; i < 600; ++i) {
    clock.advance(1.0 / 60, 120, 1, false, i >= 60, true);
    ASSERT_LE(clock.phase, nextBeat - 0.01 + 1e-12);
  }
  EXPECT_NEAR(clock.phase, nextBeat - 0.01, 1e-6);
  EXPECT_LT(clock.rate, 0.5);  // a long silence asks for rate 0
  // Sound again: it moves on past the beat.
  for (int i = 0; i < 120; ++i) clock.advance(1.0 / 60, 120, 1, false, false, false);
  EXPECT_GT(clock.phase, nextBeat);
}

// The clock's rate follows a critically damped spring with ω = 1/1.4 per second toward the tempo plus 0.35 of
// the phase error: velocity += dt × ((desired − rate) × ω² − 2ω × velocity).
TEST(BeatClock, AnOnsetPullsTheRateThroughItsSpring) {
  const double omega = 1 / 1.4;
  const double dt = 0.1;
  lum::BeatClock clock;
  clock.phase = 7.8;  // an onset here is 0.2 beat early
  clock.velocity = 0.5;
  clock.advance(dt, 120, 1, true, false, false);
  const double desired = 2 + 0.35 * 0.2;
  const double velocity = 0.5 + dt * ((desired - 2) * omega * omega - 2 * omega * 0.5);
  EXPECT_NEAR(clock.velocity, velocity, 1e-12);
  EXPECT_NEAR(clock.rate, 2 + dt * velocity, 1e-12);
  EXPECT_NEAR(clock.phase, 7.8 + dt * clock.rate, 1e-12);
  EXPECT_NEAR(clock.phaseError, 0.2 * std::exp(-dt / 1.4), 1e-12);
}

// The glide's spring has ω = 1/0.15 per second and steers toward the target's rate plus three times the wrapped
// phase error; two frames show both the pull and the damping of the velocity the first left behind.
TEST(BeatGlide, FollowsItsSpringTowardTheTarget) {
  const double omega = 1 / 0.15;
  const double dt = 0.05;  // one sub-step
  lum::BeatGlide glide;
  glide.rate = 2;
  double phase = 0, rate = 2, velocity = 0;
  for (const double target : {0.1, 0.2}) {
    glide.step(dt, target, 2, false);
    const double desired = 3 * (target - phase) + 2;
    velocity += dt * ((desired - rate) * omega * omega - 2 * omega * velocity);
    rate += dt * velocity;
    phase += dt * rate;
    EXPECT_NEAR(glide.velocity, velocity, 1e-9) << target;
    EXPECT_NEAR(glide.rate, rate, 1e-9) << target;
    EXPECT_NEAR(glide.phase, phase, 1e-9) << target;
    EXPECT_EQ(glide.shownRate, glide.rate);
  }
}

TEST(BeatClock, FramesOutsideTheirRangeChangeNothing) {
  for (const double dt : {0.0, -0.1, 1.5, std::nan("")}) {
    lum::BeatClock clock;
    lum::BeatGlide glide;
    clock.advance(dt, 60, 1, true, false, false);
    glide.step(dt, 5, 2, false);
    EXPECT_EQ(clock.phase, 0);
    EXPECT_EQ(clock.tempo, 120);
    EXPECT_EQ(glide.phase, 0);
    EXPECT_EQ(glide.rate, 0);
  }
}

TEST(BeatTarget, FollowsFreshIntervalsElseTheClock) {
  lum::BeatClock clock;
  clock.phase = 3.25;
  clock.shownRate = 1.9;
  clock.tempo = 114;
  lum::BeatIntervals intervals;
  intervals.add(10.0);
  intervals.add(10.5);
  intervals.add(11.1);
  lum::BeatTarget target = lum::PlaceHearing::beatTarget(clock, intervals, 11.375);
  EXPECT_NEAR(target.rate, 1 / 0.55, 1e-9);
  EXPECT_NEAR(target.bpm, 109.0909, 1e-4);
  EXPECT_NEAR(target.beats, 3 + 0.275 / 0.55, 1e-9);
  // Older than 2.5 intervals: back to the clock.
  target = lum::PlaceHearing::beatTarget(clock, intervals, 11.1 + 2.5 * 0.55);
  EXPECT_EQ(target.beats, 3.25);
  EXPECT_EQ(target.rate, 1.9);
  EXPECT_EQ(target.bpm, 114);
}

TEST(BeatGlide, ChasesTheNearerWholeBeat) {
  // A target 0.9 beat ahead counts as 0.1 behind: the glide slows rather than skipping a beat.
  lum::BeatGlide glide;
  glide.phase = 0.5;
  glide.rate = 2;
  glide.step(1.0 / 60, 1.4, 2, false);
  EXPECT_LT(glide.rate, 2);
  lum::BeatGlide ahead;
  ahead.phase = 0.5;
  ahead.rate = 2;
  ahead.step(1.0 / 60, 0.6, 2, false);
  EXPECT_GT(ahead.rate, 2);
}

TEST(BeatGlide, SplitsLongFramesIntoSubSteps) {
  // A frame of 0.12 s is three sub-steps of 0.04 s, so it equals three frames of 0.04 s toward the moving target.
  lum::BeatGlide once, thrice;
  once.step(0.12, 1.0, 2, false);
  for (int k = 1; k <= 3; ++k) thrice.step(0.04, 1.0 - 2 * (0.12 - 0.04 * k), 2, false);
  EXPECT_NEAR(once.phase, thrice.phase, 1e-12);
  EXPECT_NEAR(once.rate, thrice.rate, 1e-12);
}

}  // namespace
