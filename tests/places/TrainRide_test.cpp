// The Express's ride stepped by hand: the seeded start, what a paused frame or a step that is not a positive
// number leaves alone, the speed following the beat rate and coasting after silence, the lean's spring, the
// kick pulses in rotation, the sound and highs the stars are judged by, and the block the shaders are given.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "places/vol4/TrainRide.h"
#include "places/vol4/TrainValues.h"

namespace lum {
namespace {

// A NaN step and a NaN rate are each fed in and must be treated as not positive.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// 2 · 2.6 · 2 ≈ 10.4, with 2.6 rounded to float first so that DOUBLE_EQ comparisons match exactly.
constexpr double kSteadySpeed = 2.0 * double(2.6f) * 2.0;  // at two beats a second

class TrainRideTest : public ::testing::Test {
 protected:
  // The beat is always 3. With sound the wave is 256 samples of 0.3; without it the wave is empty,
  // which trainHearsSound counts as silence.
  Hearing heard(double dt, bool sound = true, double rate = 2) {
    Hearing hearing;
    hearing.dt = dt;
    hearing.rate = rate;
    hearing.beats = 3;
    hearing.aspect = 16.0f / 9;
    hearing.wave = sound ? std::span<const float>(loud_) : std::span<const float>();
    return hearing;
  }

  // A member, so the span that heard() returns stays valid after the call.
  std::vector<float> loud_ = std::vector<float>(256, 0.3f);
};

// With fixed seeds the journey and clock start at 0. Otherwise the journey is the seed's hashed
// top 24 bits scaled into [0, 2600), and the night clock lands in [0, 3600) and differs between
// seeds 9 and 10.
TEST_F(TrainRideTest, TheJourneyAndTheNightStartFromTheLaunchUnlessSeedsAreFixed) {
  const TrainRide fixed = TrainRide::started(9, true);
  EXPECT_EQ(fixed.journey, 0);
  EXPECT_EQ(fixed.nightClock, 0);
  EXPECT_EQ(fixed.stars.counter, seedFor(9, 0x45585052));
  const std::uint32_t journeySeed = seedFor(9, 0x45585053);
  const TrainRide seeded = TrainRide::started(9, false);
  EXPECT_DOUBLE_EQ(seeded.journey, double((journeySeed * 2654435761u) >> 8) / 16777216.0 * 2600.0);
  EXPECT_GE(seeded.nightClock, 0);
  EXPECT_LT(seeded.nightClock, 3600);
  EXPECT_NE(seeded.nightClock, TrainRide::started(10, false).nightClock);
}

// Covers a paused 0.05 s step and steps of 0, -0.1, NaN and infinity, each offered a kick and an
// onset. None of them may move the journey, speed, clock, pulse ages or stars' heardFor, or report
// a star. The aspect is still taken when positive (2), while -2 becomes 1.
TEST_F(TrainRideTest, APausedFrameOrAStepThatIsNotPositiveMovesNothing) {
  for (double dt : {0.05, 0.0, -0.1, kNaN, std::numeric_limits<double>::infinity()}) {
    TrainRide ride = TrainRide::started(3, false);
    ride.speed = 8;
    Hearing hearing = heard(dt);
    hearing.kick = true;
    hearing.onset = true;
    hearing.paused = dt == 0.05;
    hearing.aspect = dt < 0 ? -2.0f : 2.0f;
    const TrainRide before = ride;
    EXPECT_EQ(ride.hear(hearing).stars, 0);
    EXPECT_EQ(ride.aspect, dt < 0 ? 1.0f : 2.0f) << dt;
    EXPECT_EQ(ride.journey, before.journey) << dt;
    EXPECT_EQ(ride.speed, before.speed) << dt;
    EXPECT_EQ(ride.nightClock, before.nightClock) << dt;
    EXPECT_EQ(ride.pulseAge, before.pulseAge) << dt;
    EXPECT_EQ(ride.stars.heardFor, before.stars.heardFor) << dt;
  }
}

TEST_F(TrainRideTest, TheSpeedEasesToTheBeatRateAndCoastsToAStopAfterSilence) {
  TrainRide ride = TrainRide::started(1, true);
  // The 5 s frame is cut to 0.1 s. Speed eases toward 10.4 with a 3 s time constant, so it reaches
  // 10.4·(1 − e^(−1/30)) ≈ 0.34. Acceleration is that change over 0.1 s, and the journey grows by
  // 0.1 times the new speed.
  ride.hear(heard(5));  // a long frame counts as a tenth of a second
  const double first = kSteadySpeed * (1.0 - std::exp(-0.1 / 3.0));
  EXPECT_DOUBLE_EQ(ride.speed, first);
  EXPECT_DOUBLE_EQ(ride.acceleration, first / 0.1);
  EXPECT_DOUBLE_EQ(ride.journey, 0.1 * first);
  for (int i = 0; i < 600; ++i) ride.hear(heard(0.1));
  EXPECT_NEAR(ride.speed, kSteadySpeed, 1e-6);
  // A rate of 50 pushes the target past the cap, so the speed settles at 30.
  for (int i = 0; i < 600; ++i) ride.hear(heard(0.1, true, 50));
  EXPECT_NEAR(ride.speed, 30, 1e-6) << "the speed is capped";
  // Forty silent frames of 1/16 s make exactly 2.5 s with the speed held. The 41st frame starts
  // coasting, which multiplies the speed by e^(−dt/3).
  for (int i = 0; i < 40; ++i) ride.hear(heard(0.0625, false, 50));
  EXPECT_NEAR(ride.speed, 30, 1e-6) << "2.5 s of silence keeps the pace";
  const double coasting = ride.speed;
  ride.hear(heard(0.0625, false, 50));
  EXPECT_DOUBLE_EQ(ride.speed, coasting * std::exp(-0.0625 / 3.0)) << "then it coasts";
  // A zero, negative or NaN rate counts as no beat, so even with sound the speed coasts down from
  // 10.
  for (double rate : {0.0, -1.0, kNaN}) {
    TrainRide other = TrainRide::started(1, true);
    other.speed = 10;
    other.hear(heard(0.1, true, rate));
    EXPECT_DOUBLE_EQ(other.speed, 10 * std::exp(-0.1 / 3.0)) << rate;
  }
}

TEST_F(TrainRideTest, TheCompartmentLeansBackAsTheTrainSpeedsUpAndSwingsBackWithoutOvershoot) {
  TrainRide ride = TrainRide::started(1, true);
  ride.hear(heard(0.1));
  // The lean aims at −0.28·tanh(acceleration / 2.7468). From upright, one 0.1 s step of the
  // critically damped spring applies decay e^(−5·0.1) = e^(−0.5), which the expected value writes
  // out.
  const double lean = -double(0.28f) * std::tanh(ride.acceleration / double(2.7468f));
  const double decay = std::exp(-0.5);
  EXPECT_DOUBLE_EQ(ride.lean, lean + (-lean + 0.1 * (-5.0 * lean)) * decay);
  double most = 0;
  for (int i = 0; i < 30; ++i) {
    ride.hear(heard(0.1));
    most = std::min(most, ride.lean);
  }
  EXPECT_LT(most, -0.05);
  // Once at steady speed the speed stops changing, so the target falls back to upright, and the
  // lean may only approach 0 from below.
  ride.speed = kSteadySpeed;
  for (int i = 0; i < 60; ++i) {
    ride.hear(heard(0.1));
    ASSERT_LE(ride.lean, 1e-12) << "a critically damped lean does not swing past upright";
  }
  EXPECT_NEAR(ride.lean, 0, 1e-3);
}

// Pulses rotate through four slots, and nextPulse names the slot the next kick fills. Kicks at
// frames 0, 5, 10, 15 and 20 each advance it, wrapping from 3 to 0. By frame 20, the pulse started
// at frame 15 is 5·0.0625 = 0.3125 s old.
TEST_F(TrainRideTest, KicksStartFourPulsesInTurnButNotCloserThanAThirdOfASecond) {
  TrainRide ride = TrainRide::started(1, true);
  // Frames of 1/16 s: the kicks of frames 3 and 4 come 0.1875 s and 0.25 s after the first and start nothing.
  const struct {
    int frame;
    std::uint32_t nextPulse;
  } kicks[] = {{0, 1}, {3, 1}, {4, 1}, {5, 2}, {10, 3}, {15, 0}, {20, 1}};
  int frame = 0;
  for (const auto& k : kicks) {
    // frame carries on across rows, so each row runs only the frames up to its own kick, with kick
    // set on the last of them.
    for (; frame <= k.frame; ++frame) {
      Hearing hearing = heard(0.0625);
      hearing.kick = frame == k.frame;
      ride.hear(hearing);
    }
    EXPECT_EQ(ride.nextPulse, k.nextPulse) << "frame " << k.frame;
  }
  EXPECT_EQ(ride.pulseAge[0], 0) << "the fifth pulse restarts the first";
  EXPECT_DOUBLE_EQ(ride.pulseAge[3], 0.3125);
  EXPECT_EQ(ride.sincePulse, 0);
}

TEST_F(TrainRideTest, SoundAndHighsAreJudgedFromTheNewestSamplesAndTheTopBands) {
  const struct {
    float level;
    std::size_t count;
    bool sound;
  } waves[] = {{0.3f, 256, true}, {0.021f, 64, true}, {0.02f, 64, false}, {0.0f, 64, false}, {0.5f, 0, false}};
  for (const auto& w : waves) {
    const std::vector<float> samples(w.count, w.level);
    Hearing hearing;
    hearing.wave = samples;
    EXPECT_EQ(trainHearsSound(hearing), w.sound) << w.level << " x" << w.count;
  }
  // The top third of 192 bands is 128–191, 64 bands in all. NaN counts as 0, 4 is clamped to 1 and
  // −1 to 0, giving (61·0.5 + 1) / 64.
  std::vector<float> bands(192, 0.9f);
  for (std::size_t i = 128; i < 192; ++i) bands[i] = 0.5f;
  bands[130] = std::numeric_limits<float>::quiet_NaN();
  bands[131] = 4.0f;
  bands[132] = -1.0f;
  Hearing hearing;
  hearing.bands = bands.data();
  hearing.bandCount = bands.size();
  EXPECT_DOUBLE_EQ(trainHighs(hearing), (61 * 0.5 + 1.0) / 64);
  hearing.bandCount = 2;
  EXPECT_EQ(trainHighs(hearing), 0) << "fewer than three bands have no top third";
  TrainRide ride = TrainRide::started(1, true);
  // 3599.95 + 0.1 wraps to 0.05. With no bands left the highs come out 0.
  ride.nightClock = 3599.95;
  hearing.dt = 0.1;
  EXPECT_DOUBLE_EQ(ride.hear(hearing).highs, 0);
  EXPECT_NEAR(ride.nightClock, 0.05, 1e-9) << "the night's clock wraps at an hour";
}

// For 16:9 windows the scale is 1 and the taps grow as the window shrinks: 2 at 3840, 4 at 1920, 6
// at 1280 and 8 at 320. A square window gets scale 2160/3840 = 0.5625 and offset (1 − 0.5625) / 2
// = 0.21875. At 1921 wide the picture is not stored, and neither is it with a zero size.
TEST(TrainDrawDown, TheStoredPictureIsFittedToWindowsNoWiderThanItself) {
  const struct {
    std::uint32_t pictureWidth, pictureHeight, width, height;
    float scale, offset, taps;
    bool stored;
  } cases[] = {
      {3840, 2160, 1920, 1080, 1.0f, 0.0f, 4, true},    {3840, 2160, 1280, 720, 1.0f, 0.0f, 6, true},
      {3840, 2160, 3840, 2160, 1.0f, 0.0f, 2, true},    {3840, 2160, 320, 180, 1.0f, 0.0f, 8, true},
      {3840, 2160, 1080, 1080, 0.5625f, 0.21875f, 4, true}, {3840, 2160, 1921, 1080, 1921.0f / 1920, 0, 4, false},
      {4000000, 1000, 4000001, 1000, 1.00000025f, 0.5f - 0.5f * 1.00000025f, 2, true},
      {1920, 1080, 7680, 4320, 1.0f, 0.0f, 2, true},
  };
  for (const auto& c : cases) {
    const TrainDrawDown drawDown = trainDrawDown(c.pictureWidth, c.pictureHeight, c.width, c.height);
    EXPECT_FLOAT_EQ(drawDown.scale, c.scale) << c.width << "x" << c.height;
    if (c.stored) {
      EXPECT_FLOAT_EQ(drawDown.offset, c.offset) << c.width << "x" << c.height;
    }
    EXPECT_EQ(drawDown.taps, c.taps) << c.width << "x" << c.height;
    EXPECT_EQ(drawDown.stored, c.stored) << c.width << "x" << c.height;
  }
  EXPECT_FALSE(trainDrawDown(3840, 2160, 0, 1080).stored);
  EXPECT_FALSE(trainDrawDown(0, 2160, 1920, 1080).stored);
}

// trainValues packs the ride into 15 rows of four floats. Journey 2700 is written as 100, that is
// 2700 less 2600. Row 2 carries the draw-down's scale, offset and taps, which is why passing
// nullptr leaves it at zero.
TEST(TrainValues, TheBlockCarriesTheRideTheStarsAndThePulses) {
  TrainRide ride = TrainRide::started(1, true);
  ride.journey = 2700;
  ride.aspect = 2;
  ride.nightClock = 12.5;
  ride.speed = 7;
  ride.lean = -0.125;
  ride.stars.star[0] = {5.0, {0.25f, 0.3f}, {0.6f, -0.8f}, 0.75f};
  ride.stars.star[1].age = -0.125;
  ride.pulseAge = {0.6, 0.04, 1e9, kNaN};
  const TrainDrawDown drawDown{0.5f, 0.25f, 6, true};
  const TrainValues drawn = trainValues(ride, &drawDown);
  const TrainValues shown = trainValues(ride, nullptr);
  const float expected[15][4] = {
      {100, 0.52f, 2, 12.5f}, {1, 1, 7, 0},          {0.5f, 0.25f, 6, 0}, {0.25f, 0.3f, 0.6f, -0.8f},
      {0, 0, 1, 0},           {0, 0, 1, 0},          {0.9f, 0.75f, 0, 0}, {-0.125f, 0.5f, 0, 0},
      {0.9f, 0.5f, 0, 0},     {-0.125f, 0, 0, 0},    {0.5f, 0.04f / 1.2f, 1, 1},
      {0.25f, float((1 - 0.04 / 1.2) * (1 - 0.04 / 1.2) * 0.5), 0, 0},
      {0, 0, 0, 0},           {0, 0, 0, 0},          {0, 0, 0, 0},
  };
  // Both blocks are checked float by float against the same table, and they may differ only in row
  // 2.
  for (std::size_t row = 0; row < 15; ++row) {
    for (std::size_t column = 0; column < 4; ++column) {
      EXPECT_FLOAT_EQ(drawn[row * 4 + column], expected[row][column]) << row << "," << column;
      EXPECT_FLOAT_EQ(shown[row * 4 + column], row == 2 ? 0.0f : expected[row][column]) << row << "," << column;
    }
  }
}

}  // namespace
}  // namespace lum
