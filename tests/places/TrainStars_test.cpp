// The Express's shooting stars: when a shower may come (long enough sound, an onset, not within 16 beats of the
// last), how many stars the highs' rise throws and how bright, the quarter-beat stagger, where the stars start
// and fly, and the slow level of the highs taken after the ratio.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "os/LaunchSeed.h"
#include "places/vol4/TrainStars.h"

namespace lum {
namespace {

// Feeds a beat clock, a beat rate and a highs level that are not numbers, to check how update
// treats each of them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Stars that have heard four seconds of sound at a slow highs level of exactly 0.25.
TrainStars heardStars() {
  // With heardFor at 4, a single step of 0.05 s already takes the count past four seconds, so a
  // shower can come on the first update.
  TrainStars stars = TrainStars::seeded(11);
  stars.heardFor = 4;
  stars.meanHighs = 0.25;
  return stars;
}

// The sound count is advanced by the step before it is checked: 3.9 + 0.05 = 3.95 stays short of 4
// and throws nothing, while 3.96 + 0.05 = 4.01 throws three. The beat gap counts from
// lastShowerBeat 10, so beat 25.9 (15.9 apart) is refused and beat 26 (16 apart) is let through. A
// beat below the last one, or one that is not a number, does not hold a shower back.
TEST(TrainStars, ShowersComeOnlyOnAnOnsetAfterFourSecondsOfSoundAndSixteenBeatsApart) {
  const struct {
    const char* name;
    double heardFor;
    bool hasShower;
    double lastBeat;
    bool onset;
    bool sound;
    double beat;
    int thrown;
  } cases[] = {
      {"heard long enough", 4, false, 0, true, true, 3, 3},
      {"heard 3.9 s and one more step short", 3.9, false, 0, true, true, 3, 0},
      {"heard 3.96 s and one step after", 3.96, false, 0, true, true, 3, 3},
      {"no onset", 4, false, 0, false, true, 3, 0},
      {"no sound", 4, false, 0, true, false, 3, 0},
      {"15.9 beats after the last", 4, true, 10, true, true, 25.9, 0},
      {"16 beats after the last", 4, true, 10, true, true, 26, 3},
      {"the beat clock went back", 4, true, 10, true, true, 9, 3},
      {"the beat clock is not a number", 4, true, 10, true, true, kNaN, 3},
      {"first shower near beat 0", 4, false, 0, true, true, 1, 3},
  };
  for (const auto& c : cases) {
    TrainStars stars = heardStars();
    stars.heardFor = c.heardFor;
    stars.hasShower = c.hasShower;
    stars.lastShowerBeat = c.lastBeat;
    // The arguments are the highs, the onset, the beat clock, the beat rate in beats per second,
    // whether there is sound, and the time step. 0.6 against the slow level of 0.25 throws three
    // stars.
    EXPECT_EQ(stars.update(0.6, c.onset, c.beat, 2, c.sound, 0.05), c.thrown) << c.name;
    if (c.thrown > 0) {
      // A shower records its beat, or 0 when the beat clock is not finite.
      EXPECT_EQ(stars.lastShowerBeat, std::isfinite(c.beat) ? c.beat : 0.0) << c.name;
    }
  }
}

// The ratio is taken against the slow level before that level moves. 0.4475 is 1.79 times 0.25 and
// throws nothing. 0.45 is 1.8 times and throws one star at 0.5. 0.525 is 2.1 times and throws two
// at 0.75. 0.6 and above is 2.4 times or more and throws three at full brightness. A brightness of
// 0, as for 0.5249, means the brightness goes unchecked.
TEST(TrainStars, TheHighsRiseOverTheirSlowLevelDecidesTheCountAndBrightness) {
  const struct {
    double highs;  // over a slow level of 0.25
    int thrown;
    float brightness;
  } cases[] = {
      {0.4475, 0, 0}, {0.45, 1, 0.5f}, {0.5249, 1, 0}, {0.525, 2, 0.75f}, {0.6, 3, 1.0f}, {0.9, 3, 1.0f},
  };
  for (const auto& c : cases) {
    TrainStars stars = heardStars();
    ASSERT_EQ(stars.update(c.highs, true, 3, 2, true, 0.05), c.thrown) << c.highs;
    if (c.brightness > 0) {
      EXPECT_NEAR(stars.star[0].brightness, c.brightness, 1e-6) << c.highs;
    }
  }
}

// At a rate of 2 beats per second a quarter beat is 0.125 s, so each star starts that much later
// than the one before it. This shows up as a more negative age. Forty seeds check the ranges of
// start and direction, and they check that the counter moves on once per shower.
TEST(TrainStars, AShowerIsStaggeredByAQuarterBeatAndStaysInTheSky) {
  for (std::uint32_t launch = 1; launch <= 40; ++launch) {
    TrainStars stars = TrainStars::seeded(launch);
    stars.heardFor = 4;
    stars.meanHighs = 0.25;
    const std::uint32_t counter = stars.counter;
    ASSERT_EQ(stars.update(0.6, true, 3, 2, true, 0.05), 3);
    EXPECT_EQ(stars.counter, counter + 1);
    const float side = stars.star[0].direction[0] < 0 ? -1.0f : 1.0f;
    for (int k = 0; k < 3; ++k) {
      const TrainStar& star = stars.star[std::size_t(k)];
      EXPECT_DOUBLE_EQ(star.age, -k * 0.125) << launch;
      EXPECT_GE(star.start[0], -0.45f);
      EXPECT_LE(star.start[0], 0.45f);
      EXPECT_GE(star.start[1], 0.2f);
      EXPECT_LE(star.start[1], 0.32f);
      EXPECT_NEAR(std::hypot(star.direction[0], star.direction[1]), 1.0, 1e-6);
      EXPECT_LT(star.direction[1], 0.0f) << "stars fall";
      EXPECT_EQ(star.direction[0] < 0 ? -1.0f : 1.0f, side) << "a shower flies one way";
    }
  }
}

// Both flocks come from seed 11 and the same counter, so a rate of 0 and a rate that is not a
// number throw the same stars and fall back to the same gap.
TEST(TrainStars, TheSameCounterThrowsTheSameShowerAndUnthrownStarsFlyOn) {
  TrainStars first = heardStars();
  TrainStars second = heardStars();
  ASSERT_EQ(first.update(0.6, true, 3, 0, true, 0.05), 3);
  ASSERT_EQ(second.update(0.6, true, 3, kNaN, true, 0.05), 3);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(first.star[k].start, second.star[k].start);
    EXPECT_EQ(first.star[k].direction, second.star[k].direction);
    EXPECT_DOUBLE_EQ(first.star[k].age, -double(k) * 0.15) << "without a beat rate the gap is 0.15 s";
  }
  // Moving the last shower far back lets beat 20 pass the 16-beat gap. Highs at exactly twice the
  // new slow level throw one star, and the third star must keep flying, aged only by the step.
  first.lastShowerBeat = -100;
  const TrainStar third = first.star[2];
  ASSERT_EQ(first.update(2 * first.meanHighs, true, 20, 2, true, 0.05), 1);
  EXPECT_EQ(first.star[2].start, third.start);
  EXPECT_DOUBLE_EQ(first.star[2].age, third.age + 0.05);
}

// A step of zero, a negative step, a step that is not a number or an infinite step is ignored
// whole. The unthrown age of 1e9 stays, and so do the sound count and the slow level.
TEST(TrainStars, StepsThatAreNotPositiveChangeNothingAndOthersAreCapped) {
  for (double dt : {0.0, -0.1, kNaN, std::numeric_limits<double>::infinity()}) {
    TrainStars stars = heardStars();
    EXPECT_EQ(stars.update(0.9, true, 3, 2, true, dt), 0) << dt;
    EXPECT_EQ(stars.heardFor, 4) << dt;
    EXPECT_EQ(stars.meanHighs, 0.25) << dt;
    EXPECT_EQ(stars.star[0].age, 1e9) << dt;
  }
  TrainStars stars = heardStars();
  stars.update(kNaN, false, 3, 2, true, 5);
  EXPECT_DOUBLE_EQ(stars.heardFor, 4.1) << "a long step counts as 0.1 s";
  // The expected value matches a slow level that decays toward the highs with a four-second time
  // constant over the capped step of 0.1 s.
  EXPECT_DOUBLE_EQ(stars.meanHighs, 0.25 * std::exp(-0.1 / 4)) << "highs that are not a number count as 0";
  EXPECT_EQ(stars.star[0].age, 1e9);
  stars.update(0.2, false, 3, 2, false, 0.05);
  EXPECT_EQ(stars.heardFor, 0) << "silence starts the count again";
}

// The seed must equal seedFor of the launch with this fixed tag. A fresh star's horizontal
// direction starts at 1.
TEST(TrainStars, EachLaunchSeedsItsOwnCounter) {
  EXPECT_EQ(TrainStars::seeded(5).counter, seedFor(5, 0x45585052));
  EXPECT_EQ(TrainStars::seeded(5).star[1].direction[0], 1.0f);
}

}  // namespace
}  // namespace lum
