// The formation's departures and passing jets: a departure once per silence, every second one a burst; passes
// after five moves heard in music, high and low in turn, low ones from alternate sides, and where their jets fly.
#include "places/vol5/FormationPasses.h"

#include <gtest/gtest.h>

#include <cmath>

#include "places/vol5/FormationFlight.h"

namespace lum {
namespace {

// One frame at sixty frames a second.
constexpr double kFrame = 1.0 / 60;

TEST(FormationDeparture, EverySecondDepartureBurstsApart) {
  FormationDeparture departure;
  std::array<double, 2> spread{};
  for (int silence = 0; silence < 2; ++silence) {
    // One second with the second argument at 0, the value used for music returning, then two
    // seconds at 3, make one silence.
    for (int frame = 0; frame < 60; ++frame) departure.step(true, 0, kFrame);
    for (int frame = 0; frame < 120; ++frame) departure.step(true, 3, kFrame);
    EXPECT_EQ(departure.departures, silence + 1) << "once for each silence";
    EXPECT_TRUE(departure.leaving);
    // This records the burst offset two seconds into each departure.
    spread[std::size_t(silence)] = departure.burstOffset;
  }
  EXPECT_NEAR(spread[0], 0, 1e-9) << "the first departure flies straight on";
  // 0.5·60·2² = 120 metres: two seconds of spreading at a constant 60 m/s².
  EXPECT_NEAR(spread[1], 0.5 * 60 * 2 * 2, 2) << "the second bursts apart at 60 m/s²";
  for (int frame = 0; frame < 180; ++frame) departure.step(true, 3, kFrame);
  // 180 more frames bring the time since the departure began to five seconds, past the four
  // seconds the clock runs.
  EXPECT_EQ(departure.departureClock, -1) << "the clock stops four seconds after the start";
  for (int frame = 0; frame < 60 * 10; ++frame) departure.step(true, 0, kFrame);
  EXPECT_NEAR(departure.burstOffset, 0, 1) << "with the music back the burst springs back";
  // With flying false the burst is zeroed at once, not sprung back.
  departure.step(false, 3, kFrame);
  EXPECT_EQ(departure.burstOffset, 0) << "nothing while the formation is away";
}

TEST(FormationPass, FiveMovesInMusicBringAPassHighAndLowInTurn) {
  FormationPass pass;
  // Each step call counts as one move heard; a second argument of 0 is music and 0.5 is quiet.
  for (int move = 0; move < 4; ++move) pass.step(true, 0, kFrame);
  EXPECT_EQ(pass.passKind, 0);
  pass.step(true, 0.5, kFrame);
  EXPECT_EQ(pass.passKind, 0) << "a move in quiet counts but starts no pass";
  EXPECT_EQ(pass.movesSincePass, 5);
  // The sixth move, heard in music, starts the pass with five moves counted.
  pass.step(true, 0, kFrame);
  EXPECT_EQ(pass.passKind, FormationPass::kHigh) << "the first pass from a count of 0 is high";
  // Just short of 40 seconds the pass is still running.
  for (double t = 0; t < 40 - kFrame; t += kFrame) pass.step(true, 0, kFrame);
  EXPECT_EQ(pass.passKind, FormationPass::kHigh) << "40 seconds long, moves heard meanwhile not counted";
  // Two frames in one step, with the formation away, carry the pass past 40 seconds and end it.
  pass.step(false, 0, 2 * kFrame);
  EXPECT_EQ(pass.passKind, 0);
  // Five fresh moves after the high pass bring a low one, the second pass.
  for (int move = 0; move < 5; ++move) pass.step(true, 0, kFrame);
  EXPECT_EQ(pass.passKind, FormationPass::kLow);
  EXPECT_EQ(pass.passCount, 2);
}

TEST(FormationPass, WhereThePassingJetsFly) {
  FormationPass high;
  high.passKind = FormationPass::kHigh;
  high.passCount = 1;
  high.passClock = 20;
  const PassSight up = high.sight();
  EXPECT_EQ(up.reach, 1400);
  EXPECT_EQ(up.fade, 1);
  // The lead starts at (-260, 700) and moves at 150 m/s for 20 s along a direction whose parts,
  // 0.0698 and 0.9976, have squares summing to 1.
  EXPECT_NEAR(up.jets[0].x, -260 + 150 * 20 * 0.06982913, 1e-6);
  EXPECT_NEAR(up.jets[0].z, 700 + 150 * 20 * 0.99755895, 1e-6);
  // The wings' mean x is 85 metres behind the lead along the direction.
  EXPECT_NEAR(up.jets[1].x + up.jets[2].x, 2 * (up.jets[0].x - 85 * up.directionX), 1e-6) << "the wings beside";
  EXPECT_EQ(up.jets[0].kind, 1);
  EXPECT_EQ(up.jets[1].kind, 2);
  EXPECT_EQ(up.jets[3].kind, 0) << "the fourth slot is empty";
  EXPECT_EQ(up.jets[2].height, 270);

  struct Case {
    std::int32_t count;
    double side;
  };
  // Counts 2 and 4 bring low passes from opposite sides.
  for (const Case& c : {Case{2, 1}, Case{4, -1}}) {
    FormationPass low;
    low.passKind = FormationPass::kLow;
    low.passCount = c.count;
    low.passClock = 13;
    const PassSight down = low.sight();
    // Thirteen seconds in, the low pass's lead is straight ahead at 1000 metres.
    EXPECT_NEAR(down.jets[0].x, 0, 1e-9) << "1000 metres ahead 13 seconds in";
    EXPECT_NEAR(down.jets[0].z, 1000, 1e-9);
    EXPECT_GT(down.directionX * c.side, 0) << "low passes alternate sides";
    EXPECT_EQ(down.reach, 420);
    EXPECT_EQ(down.jets[3].height, -260);
  }
  FormationPass fading;
  fading.passKind = FormationPass::kLow;
  fading.passClock = 25;
  EXPECT_NEAR(fading.sight().fade, formationEase(0.4), 1e-12);
  // With no pass there is no fade and the lead slot is empty.
  EXPECT_EQ(FormationPass().sight().fade, 0);
  EXPECT_EQ(FormationPass().sight().jets[0].kind, 0);
}

}  // namespace
}  // namespace lum
