// The formation's flight: the figures' shapes, a dive that owes the next figure a 600-metre climb, the height
// guards, the loop that closes and makes up the ground it lost, the rolls and shape changes the cues give in
// turn, the six kinds of roll and the six shapes.
#include "places/vol5/FormationFlight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace lum {
namespace {

// One frame at sixty frames a second; this is the dt that every stepped test hands to step.
constexpr double kFrame = 1.0 / 60;
constexpr double kPi = std::numbers::pi;

// Each case gives a figure, its signed height and the length figureLength must answer. In the
// profile, x is the share of the height made, y is its rate and z is an angle in radians.
TEST(FormationFlight, TheFiguresRatesAddUpToTheirHeights) {
  struct Case {
    std::int32_t figure;
    double size;
    double length;
  };
  // A climb of 70 lasts 3.2 s and a climb of 600 lasts 600/170 s. The dive of -600 lasts 39/17 +
  // 0.3 + 0.45, about 3.04 s.
  const Case cases[] = {{kClimb, 70, 3.2}, {kClimb, 600, 600.0 / 170}, {kDive, -600, 39.0 / 17 + 0.3 + 0.45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.figure * c.size);
    EXPECT_NEAR(FormationFlight::figureLength(c.figure, c.size), c.length, 1e-12);
    // The rate y, integrated over the figure, gives the share x it has made at every moment.
    const double h = 1e-4;
    double made = 0;
    for (double t = 0; t < c.length; t += h) {
      // This is the midpoint rule: the rate is taken half a step in, at t + h/2, so after this
      // line `made` covers [0, t + h].
      made += figureProfile(c.figure, t + h / 2, c.size).y * h;
      // t gathers rounding as it adds h, so the quarter-second check matches a window one step
      // wide rather than an exact multiple of 0.25.
      if (std::fmod(t, 0.25) < h) {
        EXPECT_NEAR(made, figureProfile(c.figure, t + h, c.size).x, 2e-3) << t;
      }
    }
    // The share is exactly 0 at the start and reaches 1 at the figure's length.
    EXPECT_NEAR(figureProfile(c.figure, c.length, c.size).x, 1, 1e-9);
    EXPECT_EQ(figureProfile(c.figure, 0, c.size).x, 0);
  }
  EXPECT_NEAR(figureProfile(kDive, 0.45, -600).z, kPi, 1e-9) << "on its back after 0.45 seconds";
  EXPECT_NEAR(figureProfile(kDive, 3.0, -600).z, 2 * kPi, 1e-9) << "upright again after the straight stretch";
  // A climb stays upright: its angle holds at 0.
  EXPECT_EQ(figureProfile(kClimb, 1.0, 70).z, 0);
}

// Steps the flight with a cue at the first frame only; answers it after `seconds`.
void fly(FormationFlight& flight, FlightCue cue, double seconds) {
  // t sums kFrame with rounding, so the frame count can be one more than seconds × 60. The tests
  // bracket figure ends by a few frames for this.
  for (double t = 0; t < seconds; t += kFrame) {
    flight.step(cue, kFrame);
    // Only the first frame carries the move; the cue's other fields stay set for every frame.
    cue.move = 0;
  }
}

TEST(FormationFlight, ADiveOwesTheNextFigureASixHundredMetreClimb) {
  FormationFlight flight;
  // Move 2 while settled gives a dive from the very first cue, and the dive leaves 600 metres of
  // climb owed.
  fly(flight, {2, true}, 0.1);
  EXPECT_EQ(flight.figure, kDive) << "the first figure may come at once, on a quieter move";
  EXPECT_EQ(flight.owedClimb, 600);
  // Four seconds outlast the dive's 3.04, so the dive finishes and leaves the formation 600 metres
  // down.
  fly(flight, {}, 4);
  EXPECT_EQ(flight.figure, kNoFigure);
  EXPECT_NEAR(flight.figureHeight, -600, 1e-6);
  // About a second after the dive ended, the same cue is too soon for a figure.
  fly(flight, {2, true}, 0.1);
  EXPECT_EQ(flight.figure, kNoFigure) << "2.5 seconds between figures";
  EXPECT_GE(flight.rollClock, 0) << "the cue rolls instead";
  // Once the gap has passed, one frame of the quieter cue starts the owed climb rather than a
  // dive.
  fly(flight, {}, 2.5);
  fly(flight, {2, true}, kFrame);
  EXPECT_EQ(flight.figure, kClimb) << "even a quieter move climbs what is owed";
  EXPECT_EQ(flight.figureSize, 600);
  // Two frames short of 600/170 s the climb still runs, and three frames later it has ended. This
  // brackets its length against the extra frame the fly loop can add.
  fly(flight, {}, 600.0 / 170 - 2 * kFrame);
  EXPECT_EQ(flight.figure, kClimb);
  fly(flight, {}, 3 * kFrame);
  EXPECT_EQ(flight.figure, kNoFigure) << "600/170 seconds";
  EXPECT_NEAR(flight.figureHeight, 0, 1e-6);
  // rest trails figureHeight and comes within half a metre of it in four seconds.
  fly(flight, {}, 4);
  EXPECT_NEAR(flight.rest, 0, 0.5) << "the rest height follows";
}

TEST(FormationFlight, TheKindOfAFigure) {
  struct Case {
    const char* what;
    std::int32_t move;
    double height;
    bool primed, leanUp;
    std::int32_t lastFigure;
    std::int32_t loopCount;
    bool allSteady;
    std::int32_t kind;
  };
  // Fields run: what, move, height, primed, leanUp, lastFigure, loopCount, allSteady, expected
  // kind. Heights of -900 and of 1000 or 990 trip the low and high guards.
  const Case cases[] = {
      {"louder climbs", 1, 0, false, false, kNoFigure, 0, true, kClimb},
      {"quieter dives", 2, 0, true, true, kNoFigure, 0, true, kDive},
      {"a neutral move with the melody up climbs", 4, 0, true, true, kNoFigure, 0, true, kClimb},
      {"a neutral move with the melody down dives", 4, 0, true, false, kNoFigure, 0, true, kDive},
      {"without a melody, a climb after a dive", 4, 0, false, false, kDive, 0, true, kClimb},
      {"without a melody, a dive after a climb", 4, 0, false, false, kClimb, 0, true, kDive},
      {"too low to dive", 2, -900, false, false, kNoFigure, 0, true, kClimb},
      {"too high to climb", 1, 1000, false, false, kNoFigure, 0, true, kDive},
      {"every third neutral move loops", 4, 0, true, true, kNoFigure, 2, true, kLoop},
      {"but not while a jet shows off", 4, 0, true, true, kNoFigure, 2, false, kClimb},
      {"nor too near the ceiling, where it dives", 4, 990, true, true, kNoFigure, 2, true, kDive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh flight, so no earlier figure's gap or owed climb carries over.
    FormationFlight flight;
    // Both heights are set so that the guards see the case's height whichever one they read.
    flight.figureHeight = c.height;
    flight.rest = c.height;
    flight.lastFigure = c.lastFigure;
    flight.loopCount = c.loopCount;
    // The cue's fields go in this order: move, settled, primed, leanUp, allSteady.
    flight.step({c.move, true, c.primed, c.leanUp, c.allSteady}, kFrame);
    EXPECT_EQ(flight.figure, c.kind);
  }
}

TEST(FormationFlight, ALoopClosesAndMakesUpTheGroundItLost) {
  FormationFlight flight;
  // With two loops already counted, the next neutral move is the third and loops.
  flight.loopCount = 2;
  fly(flight, {4, true, true, true, true}, kFrame);
  ASSERT_EQ(flight.figure, kLoop);
  double lowest = 0, highest = 0;
  int frames = 0;
  // The 30-second cap makes a loop that never ends fail the test instead of hanging it.
  while (flight.figure == kLoop && frames < 60 * 30) {
    flight.step({}, kFrame);
    // loopBack going below -100 is the ground that the loop drops back.
    lowest = std::min(lowest, flight.loopBack);
    highest = std::max(highest, flight.figureHeight);
    ++frames;
  }
  EXPECT_EQ(flight.figure, kNoFigure);
  EXPECT_EQ(flight.lastFigure, kLoop);
  EXPECT_NEAR(highest, FormationFlight::kLoopHeight, 5) << "twice the loop's radius";
  EXPECT_NEAR(flight.figureHeight, 0, 1) << "the loop closes";
  EXPECT_LT(lowest, -100) << "the loop drops the formation back";
  // More than 234 frames means the loop lasts over 3.9 s.
  EXPECT_GT(frames, 60 * 3.9);
}

TEST(FormationFlight, CuesGiveRollsAndShapeChangesInTurn) {
  // R is a roll, S a shape change and - neither; the string gives the order in which successive
  // cues come out.
  const std::string expected = "RRS--S--SRRS";
  FormationFlight flight;
  std::string seen;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    flight.sinceFigure = 0;  // no figure begins
    flight.step({4, true}, kFrame);
    // A roll under way is read first, so a frame with both a roll and a shape cue counts as R.
    seen += flight.rollClock >= 0 ? 'R' : (flight.shapeCue ? 'S' : '-');
    fly(flight, {}, 2);
  }
  EXPECT_EQ(seen, expected);
  // The expected string holds four Rs, so four rolls are counted.
  EXPECT_EQ(flight.rollCount, 4);
  FormationFlight unsettled;
  unsettled.sinceFigure = 0;
  unsettled.step({4, false}, kFrame);
  EXPECT_LT(unsettled.rollClock, 0) << "a move heard while not settled is no cue";
  // The unsettled move gives no flash either.
  EXPECT_EQ(unsettled.flash, 0);
}

TEST(FormationFlight, TheSixKindsOfRoll) {
  struct Case {
    std::int32_t count;
    double clock;
    std::array<double, 8> turns;  // of each jet, in whole turns
  };
  // Half a second into a rippling roll, a jet k places down the ripple has turned this far.
  const auto ripple = [](int k) { return formationEase((0.5 - 0.09 * k) / 0.9); };
  // Count 0 turns every jet once. Count 1 turns jets 0–3 one way and 4–7 the other, 3 turns all
  // back, and 4 alternates. Counts 2 and 5 ripple forward from jet 0 and backward from jet 7. At
  // clock 0.9 the whole turns are done.
  const Case cases[] = {
      {0, 0.9, {1, 1, 1, 1, 1, 1, 1, 1}},
      {1, 0.9, {1, 1, 1, 1, -1, -1, -1, -1}},
      {3, 0.9, {-1, -1, -1, -1, -1, -1, -1, -1}},
      {4, 0.9, {1, -1, 1, -1, 1, -1, 1, -1}},
      {2, 0.5, {ripple(0), 0, 0, ripple(3), ripple(4), 0, 0, 0}},
      {5, 0.5, {0, 0, 0, -ripple(4), -ripple(3), 0, 0, -ripple(0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    FormationFlight flight;
    flight.rollCount = c.count;
    flight.rollClock = c.clock;
    // Only jets 0, 3, 4 and 7 are checked, so the other slots of turns are never read; one turn is
    // 2π.
    for (int j : {0, 3, 4, 7}) EXPECT_NEAR(flight.rollAngle(j), 2 * kPi * c.turns[j], 1e-9) << j;
  }
  EXPECT_EQ(FormationFlight().rollAngle(2), 0) << "no roll under way";
}

TEST(FormationFlight, TheSixShapes) {
  // Each jet's place ahead of jet 0's, the echelon's 19 metres a jet back taken with the shape's lead.
  struct Case {
    int shape;
    std::array<double, 8> ahead;
  };
  const Case cases[] = {
      {0, {0, -19, -38, -57, -76, -95, -114, -133}},
      {1, {0, 19, 38, 57, 57, 38, 19, 0}},
      {2, {0, 0, 0, 0, 0, 0, 0, 0}},
      {3, {0, 19, 38, 57, 76, 95, 114, 133}},
      {4, {0, -36, 0, -36, 0, -36, 0, -36}},
      {5, {0, -19, -38, -57, -57, -38, -19, 0}},
  };
  for (const Case& c : cases) {
    for (int j = 0; j < 8; ++j) {
      // Subtracting 19 per jet means shape 2, all zeros, has leads rising by exactly 19 per jet.
      // Shape 0's steps of -19 mean its leads are all equal.
      const double lead = formationShapeLead(c.shape, j) - 19 * j;
      // Leads are measured from jet 0's lead, so any lead shared by a whole shape cancels out.
      EXPECT_NEAR(lead - (formationShapeLead(c.shape, 0)), c.ahead[j], 1e-9) << c.shape << " " << j;
    }
  }
}

}  // namespace
}  // namespace lum
