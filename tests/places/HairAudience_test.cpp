// The cinema's audience on the processor: seats in rows of six around a middle aisle, the floor the outings walk,
// the waits between outings and phones with and without their variables, who gets up, and the phones' fade.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <set>

#include "places/vol1/cousins/HairAudience.h"

namespace lum {
namespace {

TEST(HairAudience, SeatsFillRowsOfSixBehindOneAnotherAroundTheAisle) {
  struct Case {
    std::uint32_t head;
    float x;
    float z;
  };
  const Case cases[] = {{0, -12, 28}, {2, -4, 28}, {3, 4, 28}, {5, 12, 28}, {6, -12, 37}, {11, 12, 37}, {47, 12, 91}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const HairSeat seat = hairSeat(c.head);
    EXPECT_EQ(seat.x, c.x);
    EXPECT_EQ(seat.y, 5.0f);
    EXPECT_EQ(seat.z, c.z);
    EXPECT_EQ(seat.yaw, 0.0f);
    EXPECT_EQ(seat.head, c.head);
  }
  EXPECT_EQ(hairSeats(7).size(), 7u);
  EXPECT_TRUE(hairSeats(0).empty());
}

TEST(HairAudience, TheFloorHasARowForEveryStartedSixAndWalkwaysAroundThem) {
  struct Case {
    std::uint32_t heads;
    std::size_t rows;
    float first;
    float exit;
  };
  const Case cases[] = {{1, 1, 22, 34}, {6, 1, 22, 34}, {7, 2, 22, 43}, {48, 8, 22, 97}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heads);
    const OutingLayout layout = hairRows(c.heads);
    ASSERT_EQ(layout.rowDepths.size(), c.rows);
    EXPECT_EQ(layout.rowDepths.front(), 28.0f);
    EXPECT_EQ(layout.firstWalkwayZ, c.first);
    EXPECT_EQ(layout.exitWalkwayZ, c.exit);
    EXPECT_EQ(layout.aisleX, (std::array<float, 3>{-16, 0, 16}));
    EXPECT_EQ(layout.doorX, 20.0f);
  }
  const OutingLayout none = hairRows(0);
  EXPECT_TRUE(none.rowDepths.empty());
  EXPECT_EQ(none.doorX, 0.0f);
}

TEST(HairAudience, OutingAndPhoneGapsTakeTheirVariableOnlyForTheFirstWait) {
  struct Gap {
    const char* what;
    double (*gap)(std::uint32_t, std::optional<double>);
    double least;
    double span;
  };
  const Gap gaps[] = {{"outing", hairOutingGap, 60, 90}, {"phones", hairPhonesGap, 120, 180}};
  for (const Gap& g : gaps) {
    SCOPED_TRACE(g.what);
    EXPECT_EQ(g.gap(0, 1.0), 1.0);
    EXPECT_EQ(g.gap(0, 2.5), 2.5);
    // A wait that is not above 0 is no wait: the drawn gap stands, as it does after the first.
    EXPECT_EQ(g.gap(0, 0.0), g.gap(0, std::nullopt));
    EXPECT_EQ(g.gap(0, -3.0), g.gap(0, std::nullopt));
    EXPECT_EQ(g.gap(1, 1.0), g.gap(1, std::nullopt));
    std::set<double> seen;
    for (std::uint32_t n = 0; n < 400; ++n) {
      const double gap = g.gap(n, std::nullopt);
      EXPECT_GE(gap, g.least);
      EXPECT_LT(gap, g.least + g.span);
      seen.insert(gap);
    }
    EXPECT_GT(seen.size(), 390u);  // the draws spread over the range rather than repeating
  }
}

TEST(HairAudience, WhoLeavesIsTheFirstWakingHeadFromTheDraw) {
  const std::array<bool, 6> awake{};
  const std::array<bool, 6> someAsleep{false, true, true, false, false, true};
  const std::array<bool, 6> allAsleep{true, true, true, true, true, true};
  struct Case {
    std::uint32_t draw;
    std::span<const bool> asleep;
    std::optional<std::uint32_t> leaves;
  };
  const Case cases[] = {{8, awake, 2},      {8, someAsleep, 3}, {5, someAsleep, 0},
                        {1, someAsleep, 3}, {4, allAsleep, std::nullopt}, {4, {}, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draw);
    EXPECT_EQ(hairWhoLeaves(c.draw, c.asleep), c.leaves);
  }
  std::set<std::uint32_t> heads;
  for (std::uint32_t outing = 0; outing < 60; ++outing) heads.insert(hairOutingDraw(outing) % 6);
  EXPECT_EQ(heads.size(), 6u);  // over many outings every seat of a row gets up
}

TEST(HairAudience, PhonesFadeInOverHalfABeatAndOutOverTheLast) {
  const struct {
    double beats;
    float fade;
  } cases[] = {{-0.1, 0},   {0, 0},   {0.25, 0.5f}, {0.5, 1},
               {12, 1},     {23.75, 0.5f}, {24, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.beats);
    EXPECT_NEAR(hairPhoneFade(c.beats), c.fade, 1e-6);
  }
  for (double u = 0; u < 0.5; u += 0.05) EXPECT_LE(hairPhoneFade(u), hairPhoneFade(u + 0.05));
}

TEST(HairAudience, AnOutingLeavesAfterItsWaitAndTheNextWaitStartsWhenTheWalkerIsBack) {
  const std::array<bool, 6> awake{};
  HairOutingSchedule schedule;
  OutingPath walk;
  EXPECT_FALSE(schedule.leave(0, awake, 1.0, walk));  // draws the first wait
  EXPECT_EQ(schedule.next, 1.0);
  EXPECT_FALSE(schedule.leave(0.9, awake, 1.0, walk));
  EXPECT_TRUE(walk.moves.empty());
  // The first outing of six awake heads: the fourth of the front row, at x 4, as a verbose run logs it.
  EXPECT_EQ(schedule.leave(1.0, awake, 1.0, walk), std::optional<std::uint32_t>(3));
  EXPECT_EQ(schedule.outings, 1u);
  ASSERT_FALSE(walk.moves.empty());
  EXPECT_EQ(walk.head, 3u);
  EXPECT_EQ(walk.moves.front().start, 1.0);
  EXPECT_EQ(walk.moves.front().fromX, 4.0f);
  EXPECT_EQ(walk.moves.front().fromZ, 28.0f);

  const double gap = schedule.back(80, 1.0);
  EXPECT_EQ(schedule.next, 80 + gap);
  EXPECT_GE(gap, 60.0);  // the given wait is for the first outing only
  EXPECT_LT(gap, 150.0);

  const std::array<bool, 6> allAsleep{true, true, true, true, true, true};
  HairOutingSchedule sleeping;
  OutingPath none;
  sleeping.leave(0, allAsleep, 1.0, none);
  EXPECT_FALSE(sleeping.leave(1.0, allAsleep, 1.0, none));
  EXPECT_TRUE(none.moves.empty());
  EXPECT_EQ(sleeping.outings, 1u);  // the outing is spent, and the next drawn
  EXPECT_GE(sleeping.next, 61.0);
}

TEST(HairAudience, HeadsNodOnTheBeatWithMusicAndOnlyDriftInSilence) {
  float loudest = 0;
  std::set<float> phases;
  for (std::uint32_t head = 0; head < 12; ++head) {
    SCOPED_TRACE(head);
    float quietest = 0;
    for (double t = 0; t < 20; t += 0.1) {
      const double beat = t * 2;
      const HairSway silent = hairSway(head, t, beat, 0, 0);
      const HairSway heard = hairSway(head, t, beat, 1, 0);
      quietest = std::max(quietest, std::abs(silent.nod));
      loudest = std::max(loudest, std::abs(heard.nod));
      EXPECT_EQ(heard.lean, silent.lean);  // the music moves only the nod
      EXPECT_EQ(heard.turn, silent.turn);
      // Every head's nod comes round after four beats, whether it nods every two or every four.
      EXPECT_NEAR(hairSway(head, t, beat + 4, 1, 0).nod, heard.nod, 1e-5);
      const HairSway asleep = hairSway(head, t, beat, 1, 1);
      EXPECT_EQ(asleep.lean + asleep.turn + asleep.nod, 0.0f);
    }
    EXPECT_LE(quietest, 0.0294f);
    phases.insert(hairSway(head, 0, 0, 1, 0).nod);
  }
  EXPECT_GT(loudest, 0.06f);
  EXPECT_GT(phases.size(), 10u);  // each head nods at its own phase
}

TEST(HairAudience, PhonesGoUpAfterTheirWaitAndComeDownAfter24Beats) {
  struct Step {
    double now;
    double beat;
    HairPhoneChange change;
    bool up;
  };
  const Step steps[] = {{0, 0, HairPhoneChange::none, false},     {1.9, 3.8, HairPhoneChange::none, false},
                        {2, 4, HairPhoneChange::raised, true},    {13.9, 27.9, HairPhoneChange::none, true},
                        {14, 28, HairPhoneChange::lowered, false}};
  HairPhoneSchedule phones;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.now);
    EXPECT_EQ(phones.step(s.now, s.beat, 2.0), s.change);
    EXPECT_EQ(phones.up, s.up);
  }
  EXPECT_EQ(phones.raisings, 1u);
  EXPECT_GE(phones.next, 14 + 120.0);  // after the first, the given wait no longer counts
  EXPECT_LT(phones.next, 14 + 300.0);

  // A new song: the beat runs backwards while they are up, and they come down at once.
  HairPhoneSchedule restarted;
  restarted.step(0, 0, 1.0);
  EXPECT_EQ(restarted.step(1, 10, 1.0), HairPhoneChange::raised);
  EXPECT_EQ(restarted.step(1.1, 0.2, 1.0), HairPhoneChange::lowered);

  HairPhoneSchedule unset;
  EXPECT_EQ(unset.step(5, 0, std::nullopt), HairPhoneChange::none);
  EXPECT_GE(unset.next, 125.0);
  EXPECT_LT(unset.next, 305.0);
}

}  // namespace
}  // namespace lum
