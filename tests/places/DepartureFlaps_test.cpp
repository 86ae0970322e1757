// The station hall's board as the hearing turns it: composed whole once a bar with the facts of that moment, only
// the beat's place in the bar moving within it; a changed cell turns from its old letter over 0.22 seconds; the
// time of day refused for clocks that cannot be; and the eye asked for through the environment held to 1..3.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "places/vol5/DepartureEffect.h"
#include "places/vol5/DepartureFlaps.h"
#include "places/vol5/DepartureTally.h"

namespace lum {
namespace {

TEST(DepartureFlapsTest, ComposedWholeOnceABarAndOnlyThePlaceInTheBarMovesWithin) {
  DepartureTally tally;
  DepartureFlaps flaps;
  HostFacts facts = pinnedHostFacts();
  tally.beats = 4.2;
  tally.kicks = 3;
  EXPECT_TRUE(flaps.compose(tally, "LLVMPIPE", 64, 36600, facts));
  EXPECT_EQ(flaps.bar, 1u);
  EXPECT_EQ(flaps.record.bar, 1);
  tally.beats = 6.5;
  tally.kicks = 9;
  facts.cores = 2;
  EXPECT_FALSE(flaps.compose(tally, "LLVMPIPE", 64, 36600, facts));
  EXPECT_EQ(flaps.record.bar, 3) << "the beat's place in the bar moves";
  EXPECT_EQ(flaps.record.kicks, 3u) << "counts wait for the next bar";
  EXPECT_EQ(flaps.record.facts.cores, 12) << "and so do the facts";
  tally.beats = 8.0;
  EXPECT_TRUE(flaps.compose(tally, "LLVMPIPE", 64, 36600, facts));
  EXPECT_EQ(flaps.record.kicks, 9u);
  EXPECT_EQ(flaps.record.facts.cores, 2);
}

TEST(DepartureFlapsTest, AChangedCellTurnsFromItsOldLetterInAFifthOfASecond) {
  DepartureTally tally;
  DepartureFlaps flaps;
  flaps.compose(tally, "LLVMPIPE", 64, 36600, pinnedHostFacts());
  const DepartureBoardCells first = flaps.cells;
  int changed = -1;
  for (int cell = 0; cell < DepartureBoard::kCells; ++cell) {
    if (first.shown[cell] != 0) changed = cell;
    EXPECT_EQ(first.phases[cell], first.shown[cell] != 0 ? 0.0f : 1.0f) << cell;
  }
  ASSERT_GE(changed, 0) << "a blank board took its first letters";
  EXPECT_EQ(first.from[changed], 0) << "turned from blank";
  flaps.turn(0.05);
  EXPECT_NEAR(flaps.cells.phases[changed], 0.05 / 0.22, 1e-6);
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    flaps.turn(bad);
    EXPECT_NEAR(flaps.cells.phases[changed], 0.05 / 0.22, 1e-6) << bad;
  }
  for (int frame = 0; frame < 4; ++frame) flaps.turn(0.05);
  EXPECT_EQ(flaps.cells.phases[changed], 1.0f) << "done on the fifth frame, and no further";
  tally.beats = 4;
  flaps.compose(tally, "LLVMPIPE", 64, 36600, pinnedHostFacts());
  EXPECT_NE(flaps.cells.shown, first.shown) << "the next bar moves the rows down one place";
}

TEST(DepartureFlapsTest, TimeOfDayAndTheEyeAskedFor) {
  for (double clock : {std::numeric_limits<double>::quiet_NaN(), -1.0, 2e12}) {
    EXPECT_EQ(localSecondsOfDay(clock), 0) << clock;
  }
  const std::int32_t now = localSecondsOfDay(1.7e9);
  EXPECT_GE(now, 0);
  EXPECT_LT(now, 86400);
  EXPECT_EQ((localSecondsOfDay(1.7e9 + 61) - now + 86400) % 86400, 61);
  struct Case {
    const char* value;
    int eye;
  };
  for (const Case& c : {Case{nullptr, 0}, Case{"0", 1}, Case{"-2", 1}, Case{"abc", 1}, Case{"2", 2}, Case{"7", 3}}) {
    EXPECT_EQ(DepartureEffect::eyeAskedFrom(c.value), c.eye) << (c.value != nullptr ? c.value : "unset");
  }
}

}  // namespace
}  // namespace lum
