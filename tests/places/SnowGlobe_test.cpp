// Brooklyn's snow globe: its look along its time, the globe time a beat, when a natural globe begins (the first
// beat of a bar once the count reached 0.13, at once without a beat), how long it runs, the count it clears, the
// street it sends home, and the held and looping globes the environment can ask for.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "places/vol3/brooklyn/SnowGlobe.h"
#include "places/vol3/brooklyn/SnowStreet.h"

namespace lum {
namespace {

TEST(GlobeShape, FollowsItsTimeline) {
  struct Case {
    double g, shake;
    GlobeShape shape;
  };
  // Traced timeline: presence climbs from 0 at g=0 to 1 at g=4 and falls to 0.5 at 14 and 0 at 16.
  // The bump of 0.22 appears by g=5. At g=6, fresh snow is 1 and the snow left decays with the
  // shake time: e^-7/3 after 1/9, and 0 after 0.5. Before g=6 the snow left stays 1.
  const Case cases[] = {
      {-1, 0, {0, 0, 0, 0, 1}},
      {0, 0, {0, 0, 0, 0, 1}},
      {2, 0, {0.5f, 0, 0, 0, 1}},
      {4, 0, {1, 0, 0, 0, 1}},
      {5, 0, {1, 0, 0.22f, 0, 1}},
      {6, 1.0 / 9.0, {1, 0.26f, 0.22f, 1, float(std::exp(-7.0 / 3.0))}},
      {8, 0.5, {1, 0, 0.22f, 1, 0}},
      {14, 0, {0.5f, 0, 0, 0, 0}},
      {16, 0, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.g);
    const GlobeShape shape = globeShape(c.g, c.shake);
    EXPECT_NEAR(shape.presence, c.shape.presence, 1e-5);
    EXPECT_NEAR(shape.shake, c.shape.shake, 1e-5);
    EXPECT_NEAR(shape.bump, c.shape.bump, 1e-5);
    EXPECT_NEAR(shape.freshSnow, c.shape.freshSnow, 1e-5);
    EXPECT_NEAR(shape.snowLeft, c.shape.snowLeft, 1e-5);
  }
  EXPECT_EQ(globeShape(6, 1.5).shake, 0.0f) << "the shaking lasts four thirds of a second";
}

TEST(CountsABeat, IsAPowerOfTwoNearOneAndAQuarterOverTheRate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The count is the power of two nearest 1.25 / rate, kept between 0.25 and 4. For example, 2.0
  // gives 0.625, shown as 0.5; 0.6 gives 2.08, shown as 2; 0.2 gives 6.25, capped at 4; and 20
  // gives 0.0625, raised to 0.25. A zero, negative or non-finite rate gives 1.
  const double cases[][2] = {{2.0, 0.5},  {1.25, 1.0}, {0.6, 2.0},  {0.2, 4.0},   {0.01, 4.0},
                             {20.0, 0.25}, {0.0, 1.0}, {-1.0, 1.0}, {nan, 1.0}, {INFINITY, 1.0}};
  for (const auto& c : cases) EXPECT_EQ(countsABeat(c[0]), c[1]) << c[0];
}

class Globe : public ::testing::Test {
 protected:
  explicit Globe(GlobeSwitches switches = {}) : globe_(switches) {}

  // One frame of 1/30 s at `rate` beats a second.
  void frame(double rate) {
    // The scene clock and the beat clock advance together, so the beat clock moves rate/30 beats a
    // frame.
    clock_ += 1.0 / 30.0;
    beats_ += rate / 30.0;
    globe_.step({beats_, rate, 1.0f / 30.0f, clock_, true}, count_, street_, block_);
  }

  SnowGlobe globe_;
  SnowStreet street_{1.0f, 0, {}};
  SnowUniforms block_{};
  double count_ = 0;
  double beats_ = 0;
  double clock_ = 0;
};

TEST_F(Globe, WithABeatItBeginsOnABarAfterTheCountReachedItAndRuns32BeatsAt120) {
  // A count of 0.12 is below the 0.13 that arms a globe, so two seconds of frames start nothing.
  count_ = 0.12;
  beats_ = 0.5;
  for (int i = 0; i < 60; ++i) frame(2.0);
  EXPECT_FALSE(globe_.running());
  count_ = 0.13;
  frame(2.0);
  EXPECT_FALSE(globe_.running()) << "waits for the bar";
  while (beats_ + 2.0 / 30.0 < 8.0) frame(2.0);
  EXPECT_FALSE(globe_.running());
  frame(2.0);
  ASSERT_TRUE(globe_.running());
  // At 2 beats a second, 1.25 / 2 = 0.625 is taken to the power of two 0.5.
  EXPECT_EQ(globe_.beatCounts(), 0.5);
  const double began = beats_;
  while (globe_.running()) frame(2.0);
  EXPECT_NEAR(beats_ - began, 32.0, 0.1);
  EXPECT_EQ(count_, 0.0) << "cleared between globe times 5 and 8";
  EXPECT_GT(globe_.hold(), 0.2f) << "fresh snow still falls";
  // The drive row's first value is never below the hold.
  EXPECT_GE(block_.rows[SnowUniforms::kDrive][0], globe_.hold());
}

TEST_F(Globe, WithoutABeatItBeginsAtOnceAndRuns12Point8Seconds) {
  count_ = 0.2;
  // With a rate of 0 there is no bar to wait for, so a count of 0.2 begins the globe on this
  // frame.
  frame(0.0);
  ASSERT_TRUE(globe_.running());
  const double began = clock_;
  while (globe_.running()) frame(0.0);
  EXPECT_NEAR(clock_ - began, 12.8, 0.05);
}

TEST_F(Globe, SendsEveryoneHomeOnceTheSnowIsSwept) {
  count_ = 0.2;
  // Column 3 of the cats' row and column 1 of the pennants' row start at 1, and by globe time 5.05
  // both are cleared.
  block_.rows[SnowUniforms::kCats] = {1, 1, 4.2f, 1};
  block_.rows[SnowUniforms::kPennants] = {1, 1, 0, 0};
  while (globe_.time() < 5.05) frame(0.0);
  EXPECT_EQ(block_.rows[SnowUniforms::kCats][3], 0.0f);
  EXPECT_EQ(block_.rows[SnowUniforms::kPennants][1], 0.0f);
  // With a rate of 0 the beat clock stays 0, so the street's last departure is recorded at beat 0.
  EXPECT_EQ(street_.cats().lastGone, std::floor(beats_));
}

TEST_F(Globe, ABeatClockThatIsNotFiniteHoldsIt) {
  count_ = 0.2;
  // With a NaN beat clock nothing begins, even with the count above 0.13, and the count is left
  // untouched.
  beats_ = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < 30; ++i) frame(0.0);
  EXPECT_FALSE(globe_.running());
  EXPECT_EQ(count_, 0.2);
}

class HeldGlobe : public Globe {
 protected:
  // These switches ask for a globe held at 0.5 presence.
  HeldGlobe() : Globe({0, true, 0.5, false, false}) {}
};

TEST_F(HeldGlobe, HoldsItsPresenceWithoutShakingOrClearing) {
  count_ = 5;
  // Twenty seconds at 2 beats a second, with a count of 5, neither start a globe nor clear the
  // count.
  for (int i = 0; i < 600; ++i) frame(2.0);
  EXPECT_EQ(block_.rows[SnowUniforms::kGlobe][0], 0.5f);
  EXPECT_EQ(block_.rows[SnowUniforms::kGlobe][1], 0.0f);
  EXPECT_EQ(count_, 5.0);
  EXPECT_FALSE(globe_.running());
}

class LoopingGlobe : public Globe {
 protected:
  LoopingGlobe() : Globe({5, false, 0, true, false}) {}
};

// Every 20 s of scene time the count is cleared and the asked depth (5, laid as 3) is laid again.
TEST_F(LoopingGlobe, ClearsEveryTwentySecondsAndLaysTheDepthAgain) {
  frame(0.0);
  EXPECT_EQ(block_.rows[SnowUniforms::kGlobeSnow][0], 3.0f);
  // Marking the depth as laid makes the snow row read 0 until the loop's 20 s sweep clears the
  // mark and lays 3 again.
  globe_.setInitialDepthLaid();
  count_ = 1;
  while (clock_ < 19.9) frame(0.0);
  EXPECT_EQ(block_.rows[SnowUniforms::kGlobeSnow][0], 0.0f);
  EXPECT_EQ(count_, 0.0) << "swept by the loop's globe";
  count_ = 1;
  while (clock_ < 20.1) frame(0.0);
  EXPECT_EQ(count_, 0.0);
  EXPECT_FALSE(globe_.initialDepthLaid());
  EXPECT_EQ(block_.rows[SnowUniforms::kGlobeSnow][0], 3.0f);
}

}  // namespace
}  // namespace lum
