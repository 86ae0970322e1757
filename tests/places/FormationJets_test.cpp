// Jets showing off: the manoeuvres turn and roll the jet by what they promise; quiet bands send jets out from the
// highest-numbered down, one at a time and at most two, on opposite sides; a shut gate brings them back one at a
// time; a jet out flies its manoeuvres in its own order, and a frame that does not move changes nothing.
#include "places/vol5/FormationJets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace lum {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kPi = std::numbers::pi;

TEST(FormationJets, EachManoeuvreTurnsAndRollsTheJetByWhatItPromises) {
  struct Case {
    int type;
    double turn;     // the pitch the whole manoeuvre adds
    double endRoll;  // the roll at its end
  };
  const Case cases[] = {{0, 2 * kPi, 0},  {1, 0, 6 * kPi}, {2, 0, 0},      {3, 0, 2 * kPi},
                        {4, 2 * kPi, 4 * kPi}, {5, 2 * kPi, 0}, {6, 0, 2 * kPi}, {7, 0, 2 * kPi},
                        {8, -2 * kPi, 2 * kPi}, {9, 2 * kPi, 0}, {10, 2 * kPi, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const int steps = 200000;
    double turn = 0;
    for (int i = 0; i < steps; ++i) turn += formationManoeuvre(c.type, (i + 0.5) / steps).pitchRate / steps;
    EXPECT_NEAR(turn, c.turn, 0.01);
    const ManoeuvrePose end = formationManoeuvre(c.type, 1);
    EXPECT_NEAR(end.roll, c.endRoll, 1e-9);
    EXPECT_NEAR(end.extraPitch, 0, 1e-9);
    EXPECT_NEAR(end.sideOffset, 0, 1e-9);
    EXPECT_NEAR(end.upOffset, 0, 1e-9);
    EXPECT_EQ(end.minSpeed, c.type == 9 ? 15 : 95);
  }
  EXPECT_NEAR(formationManoeuvre(3, 0.5).upOffset, 52, 1e-9) << "a barrel roll of radius 26";
  EXPECT_NEAR(formationManoeuvre(2, 0.3).extraPitch, 1.9, 1e-9) << "the nose raised to 1.9 radians";
}

// Frames with jets 2, 5 and 6 quiet and the others loud.
void fly(FormationJets& jets, double seconds, bool gate = true) {
  const std::array<float, 8> levels = {0.5f, 0.5f, 0.05f, 0.5f, 0.5f, 0.05f, 0.05f, 0.5f};
  for (double t = 0; t < seconds - 1e-9; t += kFrame) jets.step(levels, gate, kFrame);
}

TEST(FormationJets, QuietJetsGoOutOneAtATimeAndAtMostTwo) {
  FormationJets jets;
  fly(jets, 6.9);
  EXPECT_TRUE(jets.allSteady());
  fly(jets, 0.2);
  EXPECT_TRUE(jets.out[6]) << "after seven seconds, the highest-numbered first";
  EXPECT_FALSE(jets.out[5]) << "not in the same frame";
  EXPECT_EQ(jets.side[6], 1);
  EXPECT_FALSE(jets.allSteady());
  while (jets.outBlend[6] < 1 && jets.above[6] < 500) {
    EXPECT_FALSE(jets.out[5]) << "not while the first is on its way";
    fly(jets, kFrame);
  }
  fly(jets, 0.1);
  EXPECT_TRUE(jets.out[5]);
  EXPECT_EQ(jets.side[5], -1) << "opposite the jet on the right";
  fly(jets, 40);
  EXPECT_FALSE(jets.out[2]) << "never three out";
  EXPECT_GT(jets.manoeuvreCount[6] + jets.manoeuvreCount[5], 1) << "they show off";

  // The gate shut: every out jet comes back, one at a time.
  fly(jets, kFrame, false);
  EXPECT_FALSE(jets.out[6]);
  EXPECT_TRUE(jets.out[5]) << "the other waits while the first is in transit";
  fly(jets, 60, false);
  EXPECT_FALSE(jets.out[5]);
  EXPECT_TRUE(jets.allSteady());
}

TEST(FormationJets, AJetOutFliesItsManoeuvresInItsOwnOrder) {
  FormationJets jets;
  jets.out[1] = true;
  jets.outBlend[1] = 1;
  jets.above[1] = 70;
  jets.ahead[1] = 240;
  jets.quietClock[1] = 100;
  jets.settleClock[1] = 0.7;
  const std::array<float, 8> levels = {0.5f, 0.05f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  jets.step(levels, true, kFrame);
  EXPECT_GE(jets.manoeuvreClock[1], 0) << "settled at its out station it starts at once";
  double slowest = 1e9;
  for (double t = 0; t < FormationJets::manoeuvreLength(3); t += kFrame) {
    jets.step(levels, true, kFrame);
    slowest = std::min(slowest, jets.speedOffset[1]);
  }
  EXPECT_EQ(jets.manoeuvreCount[1], 1) << "jet 1 starts with type 3, a barrel roll of 3.6 s";
  EXPECT_LT(jets.manoeuvreClock[1], 0);
  EXPECT_GE(slowest, 95 - FormationJets::kCruise - 1e-9);
  EXPECT_GT(jets.pitch[1], -kPi);
  EXPECT_LE(jets.pitch[1], kPi);
}

TEST(FormationJets, AFrameThatDoesNotMoveChangesNothing) {
  FormationJets jets;
  const std::array<float, 8> quiet{};
  for (const double dt : {0.0, -1.0, std::nan("")}) jets.step(quiet, true, dt);
  EXPECT_EQ(jets.quietClock[0], 0);
  jets.step(quiet, true, 5);
  EXPECT_NEAR(jets.quietClock[0], 0.1, 1e-12) << "a long frame counts a tenth of a second";
}

}  // namespace
}  // namespace lum
