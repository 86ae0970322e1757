// Brooklyn's street: when the cats set out and how they cross (walking on a bare street, hopping through snow),
// when they and the walkers leave, the sleds' stops, the line-up's slots, the ball's and the pennants' waits, the
// imprints' limit and the composed moment. Frames run at 30 a second over a beat clock of two beats a second.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol3/brooklyn/SnowStreet.h"

namespace lum {
namespace {

constexpr float kFrame = 1.0f / 30.0f;

class Street : public ::testing::Test {
 protected:
  explicit Street(float direction = 1.0f, int offset = 0, StreetSwitches switches = {})
      : street_(direction, offset, switches) {}

  // Frames until the beat clock reaches `until`, at two beats a second.
  void runTo(double until) {
    while (input_.beats < until) {
      input_.beats = std::min(until, input_.beats + 2.0 * kFrame);
      input_.clock += kFrame;
      step();
    }
  }

  void step() {
    input_.dt = kFrame;
    street_.step(input_, lull_, block_);
  }

  SnowStreet street_;
  StreetInput input_;
  SnowUniforms block_{};
  bool lull_ = false;
};

TEST_F(Street, NoFigureStartsWithoutABeat) {
  input_.smoothLoud = 1;
  input_.kick = 2;
  lull_ = true;
  for (int frame = 0; frame < 3000; ++frame) {
    input_.beats = 0.5;
    step();
  }
  EXPECT_EQ(street_.cats().state, 0);
  EXPECT_FALSE(street_.ball().flying);
  EXPECT_FALSE(street_.pennants().flying);
  EXPECT_EQ(block_.rows[SnowUniforms::kCats][3], 0.0f);
}

TEST_F(Street, TheCatsSetOutAfter48BeatsFromTheFarSideAndWalkABareStreetSmoothly) {
  input_.beats = 0.2;
  step();
  runTo(47.9);
  EXPECT_EQ(street_.cats().state, 0);
  runTo(48.0);
  ASSERT_EQ(street_.cats().state, 1);
  EXPECT_FLOAT_EQ(street_.cats().direction, -1.0f) << "from +7.5 toward -x";
  EXPECT_FLOAT_EQ(street_.cats().x, 7.5f);
  runTo(50.5);
  EXPECT_NEAR(street_.cats().x, 7.5f - 0.22f * 2.5f, 1e-4) << "0.22 a beat, between beats too";
  EXPECT_EQ(block_.rows[SnowUniforms::kCatMotion][0], 0.0f);
  runTo(48.0 + 8.0 / 0.22 + 0.05);
  EXPECT_EQ(street_.cats().state, 2) << "on a bare street they sit without waiting for a beat";
  EXPECT_GE(-street_.cats().x, 0.5f);
  EXPECT_LT(-street_.cats().x, 0.52f);
}

TEST_F(Street, ThroughSnowTheCatsHopOverEachBeatAndLeavePaws) {
  input_.count = 0.2;
  input_.beats = 0.2;
  step();
  runTo(48.0);
  ASSERT_EQ(street_.cats().state, 1);
  EXPECT_EQ(street_.imprints(), 6) << "two paws for each cat on the beat they set out";
  runTo(49.5);
  // Each beat starts from where the last frame left them, a frame's step short of the whole hop.
  EXPECT_NEAR(street_.cats().x, 7.5f - 0.55f * 1.5f, 0.05);
  EXPECT_EQ(block_.rows[SnowUniforms::kCatMotion][0], 1.0f);
  EXPECT_GT(block_.rows[SnowUniforms::kCats][1], 0.15f + 0.6f * 0.2f + 0.2f) << "mid-hop";
}

TEST_F(Street, SeatedCatsCallTheWalkersAndLeaveAfter96BeatsOr16WhenTheMusicIsLow) {
  for (const bool low : {false, true}) {
    SCOPED_TRACE(low);
    street_ = SnowStreet(1.0f, 0, {});
    input_ = {};
    input_.beats = 0.2;
    step();
    runTo(48.0 + 8.0 / 0.22 + 1.0);
    ASSERT_EQ(street_.cats().state, 2);
    const double seated = input_.beats;
    input_.lowTime = low ? 2.5f : 0.0f;
    runTo(seated + 12);
    EXPECT_EQ(street_.walker(0).state, 1);
    EXPECT_EQ(street_.walker(1).state, 1);
    runTo(seated + (low ? 16.5 : 95.0));
    EXPECT_EQ(street_.cats().state, low ? 3 : 2);
    runTo(seated + (low ? 18.0 : 98.0));
    EXPECT_EQ(street_.cats().state, 3);
    EXPECT_EQ(street_.walker(0).state, 3) << "the walkers turn back with them";
    EXPECT_FLOAT_EQ(street_.walker(0).direction, -1.0f);
  }
}

// With a lull of two seconds and then loud music the cats go at the next beat, whatever the count of beats.
TEST_F(Street, ALullThenLoudMusicSendsTheCatsAtTheNextBeat) {
  input_.beats = 0.2;
  step();
  runTo(3.2);
  lull_ = true;
  input_.smoothLoud = 0.6f;
  runTo(4.05);
  EXPECT_EQ(street_.cats().state, 1);
  EXPECT_FALSE(lull_);
}

TEST(SortFiguresByX, OrdersByXKeepingTies) {
  std::vector<StreetFigure> figures = {{0, 2}, {1, -1}, {2, 2}, {3, -3}};
  sortFiguresByX(figures);
  const int order[] = {3, 1, 0, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(figures[i].figure, order[i]);
}

class ComposedStreet : public Street {
 protected:
  ComposedStreet() : Street(1.0f, 0, {false, 1.0, false}) {}
};

TEST_F(ComposedStreet, PutsEveryoneOutAtOnceAndLinesThemUpAt47) {
  input_.beats = 0.2;
  step();
  runTo(1.0);
  EXPECT_EQ(street_.cats().state, 0) << "not before the poster's time";
  runTo(3.0);
  ASSERT_EQ(street_.cats().state, 2);
  EXPECT_EQ(street_.walker(0).state, 2);
  EXPECT_EQ(street_.sled(0).state, 3);
  EXPECT_EQ(street_.sled(1).state, 3);
  EXPECT_GT(street_.sled(0).x, 1.4f);
  EXPECT_LT(street_.sled(1).x, -1.6f);
  EXPECT_TRUE(street_.pennants().flying);
  EXPECT_TRUE(street_.ball().flying);
  const double composedAt = input_.beats;
  // Five figures take the five slots, in order of x: the left walker, the three cats, the right walker.
  runTo(composedAt + 27.5);
  const auto& rows = block_.rows;
  EXPECT_EQ(rows[SnowUniforms::kLineUp + 3][0], -2.22f);
  EXPECT_EQ(rows[SnowUniforms::kLineUp + 4][0], 2.22f);
  EXPECT_EQ(rows[SnowUniforms::kLineUp + 2][0], -0.38f) << "the third cat, farthest left";
  EXPECT_EQ(rows[SnowUniforms::kLineUp + 1][0], 0.0f);
  EXPECT_EQ(rows[SnowUniforms::kLineUp + 0][0], 0.38f);
  EXPECT_FLOAT_EQ(rows[SnowUniforms::kLineUp + 1][1], 0.15f) << "the middle slot is not raised";
  EXPECT_FLOAT_EQ(rows[SnowUniforms::kLineUp + 0][1], 1.1f);
}

class SledStreet : public Street {
 protected:
  SledStreet() : Street(1.0f, 0, {false, -1.0, true}) {}
};

// The sleds slide in from both sides at the first beat, pushed each beat, leaving runner marks in pairs; each
// stops where its lane meets the stoops' corner in the picture, settles over a beat and parks; with no cats
// seated it fades back over a beat and slides away.
TEST_F(SledStreet, SlideInStopParkAndLeave) {
  input_.beats = 0.2;
  step();
  runTo(1.0);
  ASSERT_EQ(street_.sled(0).state, 1);
  ASSERT_EQ(street_.sled(1).state, 1);
  runTo(1.5);
  EXPECT_EQ(street_.imprints() % 2, 0);
  EXPECT_EQ(street_.imprints(), 4) << "two runner marks a sled, every frame";
  EXPECT_EQ(block_.rows[SnowUniforms::kImprints][1], 1.94f);
  EXPECT_EQ(block_.rows[SnowUniforms::kImprints + 1][1], 2.26f);
  std::vector<int> states = {street_.sled(0).state};
  float stoppedA = 0, stoppedB = 0;
  while (input_.beats < 26.0) {
    runTo(input_.beats + 2.0 * kFrame);
    if (street_.sled(0).state != states.back()) states.push_back(street_.sled(0).state);
    if (street_.sled(0).state == 3) stoppedA = street_.sled(0).x;
    if (street_.sled(1).state == 3) stoppedB = street_.sled(1).x;
  }
  const std::vector<int> expected = {1, 2, 3, 4, 5, 0};
  ASSERT_GE(states.size(), expected.size());
  EXPECT_EQ(std::vector<int>(states.begin(), states.begin() + 6), expected)
      << "no cats are seated, so they do not stay parked";
  EXPECT_NEAR(stoppedA, 1.4838f, 1e-3);
  EXPECT_NEAR(stoppedB, -1.7073f, 1e-3);
}

// The ball goes at the first beat of a strong kick (its last exit counts 16 beats before the first frame), flies
// from +8 toward -x and, once gone, waits 16 beats before it can go again.
TEST_F(Street, TheBallWaits16BeatsAfterItsLastExit) {
  input_.kick = 1.0f;
  input_.beats = 0.2;
  step();
  runTo(1.05);
  ASSERT_TRUE(street_.ball().flying);
  EXPECT_NEAR(street_.ball().x, 8.0f - 0.05f * 1.2f, 1e-4);
  EXPECT_GT(block_.rows[SnowUniforms::kBall][3], 0.0f);
  runTo(15.5);
  ASSERT_FALSE(street_.ball().flying);
  EXPECT_EQ(block_.rows[SnowUniforms::kBall][3], 0.0f);
  const double gone = street_.ball().lastGone;
  runTo(gone + 15.9);
  EXPECT_FALSE(street_.ball().flying);
  runTo(gone + 16.05);
  EXPECT_TRUE(street_.ball().flying);
}

TEST_F(Street, ThePennantsFlyAfterEightLoudBeatsInARow) {
  input_.smoothLoud = 0.8f;
  input_.beats = 0.2;
  step();
  runTo(7.5);
  EXPECT_FALSE(street_.pennants().flying) << "seven loud beats";
  runTo(8.05);
  ASSERT_TRUE(street_.pennants().flying);
  EXPECT_NEAR(street_.pennants().x, -7.5f + 0.5f * (1.0f - 0.95f * 0.95f), 1e-3);
  EXPECT_EQ(block_.rows[SnowUniforms::kPennants][1], 1.0f);
}

}  // namespace
}  // namespace lum
