// The cows' dance: the groove's spring against its closed form in sound and in silence, the hop's shape and
// its refusal to restart within a second, and which of clock and beat the poses follow at each end of the groove.
#include "places/vol2/camping/CampingDance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lum {
namespace {

// Runs the dance from its state for `seconds` in small steps, with or without sound.
void run(CampingDance& dance, bool sound, double seconds) {
  constexpr double dt = 1.0 / 600;
  for (int i = 0; i < int(std::lround(seconds / dt)); ++i) dance.update({i * dt, dt, i * dt * 2, sound, false});
}

TEST(CampingDance, TheGrooveRisesAndFallsLikeACriticallyDampedSpringBehindAnEasedFollower) {
  struct Case {
    bool sound;
    double seconds, groove;
  };
  // With sound the follower eases in over 0.5 s and the spring has angular frequency 4, so the groove from rest is
  // 1 - 4 e^(-2t) + (3 + 4t) e^(-4t); in silence both run three times slower from the top.
  const auto rising = [](double t) { return 1 - 4 * std::exp(-2 * t) + (3 + 4 * t) * std::exp(-4 * t); };
  const Case cases[] = {{true, 0.5, rising(0.5)},     {true, 1.0, rising(1.0)},        {true, 2.0, rising(2.0)},
                        {false, 1.5, 1 - rising(0.5)}, {false, 3.0, 1 - rising(1.0)}, {false, 6.0, 1 - rising(2.0)}};
  for (const Case& c : cases) {
    CampingDance dance;
    if (!c.sound) dance.follower = dance.groove = 1;
    run(dance, c.sound, c.seconds);
    EXPECT_NEAR(dance.groove, c.groove, 0.01) << (c.sound ? "sound " : "silence ") << c.seconds;
  }
}

TEST(CampingDance, WithoutAStepTheGrooveStandsButThePosesFollowClockAndBeat) {
  CampingDance dance;
  run(dance, true, 1.0);
  const double groove = dance.groove;
  dance.update({5.0, 0.0, 3.3, true, false});
  const auto first = dance.poses;
  dance.update({9.0, 0.0, 7.1, true, false});
  EXPECT_EQ(dance.groove, groove);
  EXPECT_NE(dance.poses, first);
}

TEST(CampingDance, TheHopRisesToOneHalfASecondInAndEndsAfterASecond) {
  struct Case {
    double after, hop;
  };
  for (const Case c : {Case{0.0, 0.0}, Case{0.25, 0.25}, Case{0.5, 1.0}, Case{0.75, 0.25}, Case{1.0, 0.0}}) {
    CampingDance dance;
    dance.update({10.0, 0.0, 0.0, false, true});
    dance.update({10.0 + c.after, 0.0, 0.0, false, false});
    EXPECT_NEAR(dance.poses[5], c.hop, 1e-6) << c.after;
    EXPECT_EQ(dance.poses[12], dance.poses[5]) << "both cows hop together";
  }
}

TEST(CampingDance, ASurgeWithinASecondOfTheLastHopDoesNotRestartIt) {
  struct Case {
    double secondSurge;
    double lastHop;
  };
  for (const Case c : {Case{10.5, 10.0}, Case{10.999, 10.0}, Case{11.0, 11.0}, Case{12.5, 12.5}}) {
    CampingDance dance;
    dance.update({10.0, 0.0, 0.0, false, true});
    dance.update({c.secondSurge, 0.0, 0.0, false, true});
    EXPECT_EQ(dance.lastHop, c.lastHop) << c.secondSurge;
  }
}

TEST(CampingDance, IdleFollowsOnlyTheClockAndTheFullGrooveOnlyTheBeat) {
  CampingDance idle;
  idle.update({20.0, 0.0, 1.0, false, false});
  const auto atBeatOne = idle.poses;
  idle.update({20.0, 0.0, 6.37, false, false});
  EXPECT_EQ(idle.poses, atBeatOne) << "at groove 0 the beat does not matter";
  idle.update({21.0, 0.0, 6.37, false, false});
  EXPECT_NE(idle.poses, atBeatOne);

  CampingDance dancing;
  dancing.groove = 1;
  dancing.update({20.0, 0.0, 4.2, true, false});
  const auto atTwenty = dancing.poses;
  dancing.update({33.0, 0.0, 4.2, true, false});
  EXPECT_EQ(dancing.poses, atTwenty) << "at groove 1 the clock does not matter";
  dancing.update({33.0, 0.0, 4.7, true, false});
  EXPECT_NE(dancing.poses, atTwenty);
  EXPECT_FLOAT_EQ(dancing.poses[2], 0.6f * dancing.poses[1]);
  EXPECT_EQ(dancing.poses[6], 0.0f);
}

TEST(CampingDance, OnTheBeatTheCowsBounceAndStepInTurn) {
  CampingDance dance;
  dance.groove = 1;
  // Cow one's beat position lags its beat by 0.022 beats: at beat 4.022 it is exactly on the accented beat.
  dance.update({0.0, 0.0, 4.0 + 0.0220605069026351, true, false});
  EXPECT_NEAR(dance.poses[0], 0.3, 1e-6) << "a full bounce with the fourth beat's accent";
  dance.update({0.0, 0.0, 4.0 + 0.0220605069026351 + 1.0, true, false});
  EXPECT_NEAR(dance.poses[0], 0.3 * (0.65 + 0.35 * std::pow(std::cos(M_PI / 4), 8)), 1e-6);
  // Steps: for m in (2k - 0.7, 2k) the lift is up; k = 3 is odd, so cow one lifts its second step.
  dance.update({0.0, 0.0, 5.65 + 0.0220605069026351, true, false});
  EXPECT_EQ(dance.poses[3], 0.0f);
  EXPECT_GT(dance.poses[4], 0.5f);
}

}  // namespace
}  // namespace lum
