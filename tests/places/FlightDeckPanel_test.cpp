// The flight deck's panel: meters and gauges following the bands, the compass card turning the shorter way, the
// flight clock running with the beat and finishing a streak in silence, the streak's envelope, the passes of each
// period, and the block's rows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "places/vol5/FlightDeckPanel.h"

namespace lum::testing {
namespace {

// One frame at 60 frames a second. Three of them make the 50 ms that the meters are given to rise.
constexpr double kFrame = 1.0 / 60.0;
// Fed in as a step or beat to check that a value that is not a number is ignored.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The bands with the twelfth `loud` at 0.5 and the rest at `rest`.
std::vector<float> bandsWith(int loud, float rest) {
  std::vector<float> bands(192, rest);
  // 192 bands make twelve groups of 16. Group `loud` spans bands loud*16 through loud*16+15, so 3
  // covers 48 to 63.
  for (int i = loud * 16; i < loud * 16 + 16; ++i) bands[i] = 0.5f;
  return bands;
}

// The clock at which the streak of slot k begins.
double streakBegins(int k) {
  // Each slot is 11 s long, and its streak starts a seeded fraction of 10.1 s into it. The streak
  // lasts 0.9 s, which the envelope test shows. The tests use this to put the clock before, in or
  // after a streak.
  return 11.0 * k + 10.1 * flightDeckUnit(std::uint32_t(k) * 0x9E3779B1u + 97);
}

TEST(FlightDeckPanelTest, MetersRiseWithin50MillisecondsAndFallAt1Point4ASecond) {
  FlightDeckGauges gauges;
  const std::vector<float> loud = bandsWith(3, 0.0f);
  // Three frames of 1/60 s are 50 ms, enough to bring the loud group's meter to full while its
  // neighbour stays 0.
  for (int frame = 0; frame < 3; ++frame) gauges.update(loud.data(), loud.size(), kFrame);
  EXPECT_FLOAT_EQ(gauges.meters[3], 1.0f);
  EXPECT_EQ(gauges.meters[4], 0.0f);
  EXPECT_TRUE(gauges.music);
  const std::vector<float> silence(192, 0.0f);
  // The 0.5 s step is cut to 0.1 s, so the meter falls 1.4 × 0.1 = 0.14, to 0.86.
  gauges.update(silence.data(), silence.size(), 0.5);
  EXPECT_NEAR(gauges.meters[3], 1.0f - 0.14f, 1e-6) << "a step counts at most 0.1 s";
  // Zero, negative and NaN steps must leave the meter where it was, even with loud bands.
  for (double step : {0.0, -1.0, kNaN}) {
    gauges.update(loud.data(), loud.size(), step);
    EXPECT_NEAR(gauges.meters[3], 0.86f, 1e-6) << step;
  }
  // Ten seconds of silence clear the music flag and settle pitch and airspeed.
  for (int frame = 0; frame < 600; ++frame) gauges.update(silence.data(), silence.size(), kFrame);
  EXPECT_FALSE(gauges.music);
  EXPECT_NEAR(gauges.pitch, 0.0f, 1e-3) << "level in silence";
  EXPECT_EQ(gauges.airspeed, 0.0f);
}

TEST(FlightDeckPanelTest, TheCompassCardTurnsTheShorterWayToTheLoudestMeter) {
  FlightDeckGauges gauges;
  gauges.card = 0.1f;
  const std::vector<float> top = bandsWith(11, 0.0f);
  // The aim is eleven steps of 0.5235988 rad, about 5.76. From 0.1 the shorter way runs down
  // through 0: 0.1 + (2π − 5.76) ≈ 0.62 rad, against about 5.66 going up.
  const double aim = 11 * double(0.5235988f);
  for (int frame = 0; frame < 600; ++frame) {
    gauges.update(top.data(), top.size(), kFrame);
    // While turning, the card is either still at or below its start or already wrapped to near the
    // aim, and it never reaches 2π.
    ASSERT_TRUE(gauges.card <= 0.1f || gauges.card >= aim - 1e-3) << "through 0, not through pi: " << gauges.card;
    ASSERT_LT(gauges.card, 2 * std::numbers::pi);
  }
  EXPECT_NEAR(gauges.card, aim, 1e-3);
  const float held = gauges.card;
  const std::vector<float> silence(192, 0.0f);
  for (int frame = 0; frame < 120; ++frame) gauges.update(silence.data(), silence.size(), kFrame);
  EXPECT_EQ(gauges.card, held) << "in silence the card stays";
}

TEST(FlightDeckPanelTest, ATippedBalanceBanksUntilItsSlowMeanCatchesUp) {
  FlightDeckGauges gauges;
  const std::vector<float> low = bandsWith(1, 0.0f), high = bandsWith(9, 0.0f);
  // One second of group 1 tips the balance low, so the bank goes negative. Sixty more seconds let
  // the slow mean catch up and the bank returns toward 0.
  for (int frame = 0; frame < 60; ++frame) gauges.update(low.data(), low.size(), kFrame);
  EXPECT_LT(gauges.bank, -0.1f) << "lower bands louder than their slow balance";
  for (int frame = 0; frame < 3600; ++frame) gauges.update(low.data(), low.size(), kFrame);
  EXPECT_GT(gauges.bank, -0.03f) << "the slow balance catches up";
  // Group 9 then tips it the other way, with the bank held at or below 0.45.
  for (int frame = 0; frame < 60; ++frame) gauges.update(high.data(), high.size(), kFrame);
  EXPECT_GT(gauges.bank, 0.25f) << "tipped the other way";
  EXPECT_LE(gauges.bank, 0.45f);
}

TEST(FlightDeckPanelTest, TheFlightClockRunsHalfASecondABeatAndFinishesAStreakInSilence) {
  FlightDeckFlight flight;
  double beats = 10;
  // Beats advance 2 per second for 600 frames. The expected 10 − 1/60 s counts 599 advances of
  // 2/60 beat at half a second a beat.
  for (int frame = 0; frame < 600; ++frame) flight.move(beats += 2 * kFrame, kFrame, true);
  EXPECT_NEAR(flight.clock, 10.0 - 2 * kFrame * 0.5, 1e-9) << "120 beats a minute: a second a second";
  const struct {
    double jump;
    double moved;
  } jumps[] = {{4.0, 0.0}, {-1.0, 0.0}, {3.9, 1.95}, {kNaN, 0.0}};
  for (const auto& j : jumps) {
    // Each jump starts from a copy, so all are measured against the same clock.
    FlightDeckFlight once = flight;
    once.move(once.lastBeat + j.jump, kFrame, true);
    EXPECT_NEAR(once.clock - flight.clock, j.moved, 1e-9) << j.jump;
  }
  FlightDeckFlight quiet;
  quiet.clock = streakBegins(3) + 0.3;
  // In silence the clock runs only inside a streak: from 0.3 s in, it goes on to the streak's 0.9
  // s end and stops there.
  for (int frame = 0; frame < 120; ++frame) quiet.move(kNaN, kFrame, false);
  EXPECT_NEAR(quiet.clock, streakBegins(3) + 0.9, 1e-9) << "on to the streak's end, then it stands";
  quiet.clock = streakBegins(3) - 0.5;
  quiet.move(kNaN, kFrame, false);
  EXPECT_EQ(quiet.clock, streakBegins(3) - 0.5) << "no streak begins in silence";
}

TEST(FlightDeckPanelTest, TheStreakFadesInOverItsFirst15PercentAndOutOverItsLast40) {
  const double begins = streakBegins(5);
  struct Case {
    double f;
    float envelope;
  } cases[] = {{-0.01, 0}, {0, 0}, {0.075, 0.5f}, {0.15, 1}, {0.6, 1}, {0.8, 0.5f}, {1.0, 0}, {1.01, 0}};
  for (const Case& c : cases) {
    EXPECT_NEAR(flightDeckStreak(begins + c.f * 0.9).envelope, c.envelope, 1e-4) << c.f;
  }
  const FlightDeckStreak first = flightDeckStreak(begins + 0.05 * 0.9), early = flightDeckStreak(begins + 0.1 * 0.9);
  EXPECT_EQ(first.tailX, early.tailX) << "the tail leaves the start only once the head is 0.35 of its way along";
  EXPECT_EQ(first.tailY, early.tailY);
  EXPECT_NE(first.headY, early.headY);
  const FlightDeckStreak late = flightDeckStreak(begins + 0.9 * 0.9);
  // Late in the streak, head and tail are more than 0.05 apart.
  EXPECT_GT(std::hypot(late.headX - late.tailX, late.headY - late.tailY), 0.05f);
  for (double x : {kNaN, -3.0}) EXPECT_EQ(flightDeckStreak(x).envelope, 0.0f) << x;
}

TEST(FlightDeckPanelTest, APassRuns40SecondsOfEachPeriodInItsKindsOrder) {
  struct Case {
    double z, period;
    std::int32_t fixed;
    double position;
    std::int32_t kind;
    float first;
  } cases[] = {
      {44.9, 300, -1, -1, 0, 30},  {45, 300, -1, 0, 1, 42},     {65, 300, -1, 0.5, 1, 42},
      {85.1, 300, -1, -1, 0, 30},  {365, 300, -1, 0.5, 0, 30},  {6 * 300 + 45 + 40, 300, -1, 1, 1, 42},
      {5 * 300 + 50, 300, -1, 0.125, 5, 0}, {30, 70, 1, 0, 1, 42}, {70 * 3 + 50, 70, 7, 0.5, 1, 42},
      {50, 40, -1, -1, 0, 30},     {-5, 300, -1, -1, 0, 30},    {kNaN, 300, -1, -1, 0, 30},
  };
  for (const Case& c : cases) {
    const FlightDeckPass pass = flightDeckPass(c.z, c.period, c.fixed);
    EXPECT_NEAR(pass.position, c.position, 1e-9) << c.z << " of " << c.period;
    EXPECT_EQ(pass.kind, c.kind) << c.z;
    EXPECT_EQ(pass.firstSize, c.first) << c.z;
  }
  const float lows[] = {-1, -5, -1.5f, -1.5f, -6}, highs[] = {3, 4, 1, 0.8f, 2};
  for (std::int32_t kind = 0; kind < 5; ++kind) {
    for (int period = 0; period < 20; ++period) {
      // For each fixed kind over 20 periods, the side is ±1 and the offset stays within that
      // kind's bounds in lows and highs.
      const FlightDeckPass pass = flightDeckPass(period * 70.0 + 40, 70, kind);
      EXPECT_TRUE(pass.side == 1.0f || pass.side == -1.0f);
      EXPECT_GE(pass.offset, lows[kind]);
      EXPECT_LE(pass.offset, highs[kind]);
    }
  }
}

TEST(FlightDeckPanelTest, TheBlockHoldsItsRowsClampedWhereTheyMustBe) {
  FlightDeckGauges gauges;
  gauges.meters.fill(0.5f);
  gauges.meters[0] = 1.5f;
  gauges.bank = 1.0f;
  gauges.pitch = -2.0f;
  gauges.climb = 3.0f;
  gauges.airspeed = 0.25f;
  gauges.card = 1.0f;
  gauges.quarters = {0.1f, 0.2f, 0.3f, 0.4f};
  FlightDeckFlight flight;
  flight.clock = 1;
  flight.offset = 44;  // the first period's pass begins
  // Clock 1 plus offset 44 puts the flight at 45 s, the start of period 0's pass. So row 29 reads
  // position 0 and row 38 reads kind 1's first size 42.
  const FlightDeckBlock block = flightDeckBlock(0.0f, 322.5, gauges, flight);
  // The mean takes meter 0's 1.5 unclamped: (1.5 + 5.5)/12 ≈ 0.583. Row 32 scales it by 1.6 to ≈
  // 0.933, under its cap of 1.
  const double avg = (1.5 + 11 * 0.5) / 12;
  struct Case {
    int index;
    double value;
  } cases[] = {{0, 1},        {1, 64 * (0.2 * 322.5 / 64 - 1)}, {2, 1},    {3, 1},       {4, 0.25},
               {5, 0.45},     {6, -1},                          {7, avg},  {8, 0.625},   {9, 322.5 / 48 - 6},
               {10, 0.15625}, {11, 322.5 / 160 - 2},            {12, 0.1}, {15, 0.4},    {16, 1},
               {17, 0.5},     {29, 0},                          {30, 0.5}, {31, 1},      {32, std::min(1.6 * avg, 1.0)},
               {33, 0},       {38, 42},                         {39, 16}};
  // Rows 8 to 11 are fractions of the beat position. 322.5/4 = 80.625 gives 0.625; 322.5/48 =
  // 6.71875; 322.5/16 = 20.15625; and 322.5/160 = 2.015625. Row 1 is 0.2 × 322.5 = 64.5 less 64,
  // or 0.5.
  for (const Case& c : cases) EXPECT_NEAR(block[c.index], c.value, 1e-4) << "float " << c.index;
  // A default flight and a NaN beat position give the empty rows: no pass and the no-pass first
  // size of 30.
  const FlightDeckBlock late = flightDeckBlock(1.5f, kNaN, gauges, FlightDeckFlight{});
  EXPECT_EQ(late[0], 1.5f);
  EXPECT_EQ(late[8], 0.0f) << "a beat position that is not a number counts as 0";
  EXPECT_EQ(late[29], -1.0f) << "no pass";
  EXPECT_EQ(late[36], 1.0f);
  EXPECT_EQ(late[38], 30.0f);
}

}  // namespace
}  // namespace lum::testing
