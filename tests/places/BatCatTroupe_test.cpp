// BatCat's troupe on the processor: how it starts, how long a hop lasts, how it reshuffles, and that the same
// sound plays the same troupe.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "places/vol1/BatCatTroupe.h"

namespace lum {
namespace {

// The cases fit 0.55 beat held between 0.09 s and 0.45 s: at 300 beats a minute 0.55 × 0.2 gives
// 0.11, 60 is capped at 0.45, 1000 is raised to 0.09, and tempo 0 acts as 120.
TEST(BatCatTroupe, HopsLastMoreThanHalfABeatWithinBounds) {
  struct Case {
    float tempo;
    double seconds;
  };
  for (const Case& c : {Case{0, 0.275}, Case{60, 0.45}, Case{300, 0.11}, Case{120, 0.275}, Case{1000, 0.09}}) {
    EXPECT_NEAR(BatCatTroupe::hopSeconds(c.tempo), c.seconds, 1e-12) << c.tempo << " beats a minute";
  }
}

TEST(BatCatTroupe, StartsWithTwoFiguresFadingInOnTwoPlaces) {
  BatCatTroupe troupe;
  // This is a single frame at one second with no events.
  troupe.step(1.0, 1.0 / 60, {});
  EXPECT_EQ(troupe.sides(), 2u);
  EXPECT_EQ(troupe.countdown(), 10);
  for (std::size_t k = 0; k < BatCatTroupe::kFigures; ++k) {
    const BatCatFigure& figure = troupe.figures()[k];
    EXPECT_EQ(figure.active, k < 2) << k;
    if (k < 2) {
      EXPECT_GT(figure.fade, 0.0f);
      EXPECT_EQ(figure.place, k);
      const auto spot = troupe.placePosition(k);
      // Each of the first two places lies on a ring of radius 0.44, which may be off by up to 9%.
      EXPECT_NEAR(std::hypot(spot[0], spot[1]), 0.44, 0.44 * 0.09 + 1e-6) << "the ring's radius, jittered";
    } else {
      EXPECT_EQ(figure.fade, 0.0f);
    }
  }
}

TEST(BatCatTroupe, EventsReshuffleToAnotherNumberOfSidesAndSurplusFiguresFadeOut) {
  BatCatTroupe troupe;
  double now = 1.0;
  std::uint64_t sides = 0;
  std::set<std::uint64_t> seen;
  int reshuffles = 0;
  // The first event flag is set on every sixth frame at 120 beats a minute; the loop ends at 12
  // reshuffles or after 4,000 frames.
  for (int frame = 0; frame < 4000 && reshuffles < 12; ++frame) {
    now += 1.0 / 60;
    troupe.step(now, 1.0 / 60, {frame % 6 == 0, false, 120});
    if (troupe.sides() != sides) {
      EXPECT_NE(troupe.sides(), sides);
      // The change away from 0 is the troupe's start, not a reshuffle.
      if (sides != 0) ++reshuffles;
      sides = troupe.sides();
      seen.insert(sides);
    }
    std::size_t active = 0;
    for (const BatCatFigure& figure : troupe.figures()) {
      // Figures still active but fading to 0 are left out, since they are the ones leaving the
      // ring.
      if (figure.active && figure.fadeGoal > 0) ++active;
      // Places are numbered from 0, so a ring of at most 5 places keeps every place at 4 or below.
      EXPECT_LE(figure.place, 4u);
      EXPECT_LE(std::fabs(figure.position[0]), 1.0f);
      EXPECT_LE(std::fabs(figure.position[1]), 1.0f);
    }
    EXPECT_LE(active, troupe.sides()) << "no more figures stay than the ring has places";
  }
  EXPECT_EQ(reshuffles, 12);
  EXPECT_GE(seen.size(), 3u) << "the ring takes several numbers of places";
  for (std::uint64_t s : seen) {
    EXPECT_GE(s, 2u);
    EXPECT_LE(s, 5u);
  }
}

// Equal times, steps and events must give the same turn and the same figure positions, with no
// randomness of their own.
TEST(BatCatTroupe, TheSameSoundPlaysTheSameTroupe) {
  BatCatTroupe first, second;
  for (int frame = 0; frame < 600; ++frame) {
    const double now = 1.0 + frame / 60.0;
    const BatCatEvents events{frame % 9 == 0, frame % 23 == 0, 100};
    first.step(now, 1.0 / 60, events);
    second.step(now, 1.0 / 60, events);
  }
  EXPECT_EQ(first.turn(), second.turn());
  for (std::size_t k = 0; k < BatCatTroupe::kFigures; ++k) {
    EXPECT_EQ(first.figures()[k].position, second.figures()[k].position);
  }
}

// Thirty frames of events at 60 beats a minute leave hops under way before the 3 s stall.
TEST(BatCatTroupe, AStallHoldsHopsInProgressAndTheTurn) {
  BatCatTroupe troupe;
  double now = 1.0;
  for (int frame = 0; frame < 30; ++frame) troupe.step(now += 1.0 / 60, 1.0 / 60, {true, false, 60});
  const auto before = troupe.figures();
  troupe.step(now + 3.0, 3.0, {});
  EXPECT_EQ(troupe.frameTurn(), 0.0f);
  for (std::size_t k = 0; k < BatCatTroupe::kFigures; ++k) {
    // A negative `hopStart` marks a figure that is not hopping, so only hops under way are checked
    // for the 3 s shift.
    if (before[k].hopStart >= 0) {
      EXPECT_DOUBLE_EQ(troupe.figures()[k].hopStart, before[k].hopStart + 3.0);
    }
    EXPECT_EQ(troupe.figures()[k].position, before[k].position);
  }
}

}  // namespace
}  // namespace lum
