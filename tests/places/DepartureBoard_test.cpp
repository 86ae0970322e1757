// The station hall's tally and split-flap board: beats counted only from forward steps under four beats, the
// eye moving after 16 bars or after 8 with a section change, the tempo capped, the loudness eased; the board's
// 27 values in their formats (clamps, cuts, the time, the uptime, the name made fit for the flaps) and a page
// laid out with labels on the left, values ending at the right and rows moving down as the page grows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "places/vol5/DepartureBoard.h"
#include "places/vol5/DepartureTally.h"

namespace lum {
namespace {

// Tests the tally behind the station board and the board's formatting. The tally tests step a
// DepartureTally through chosen beat clocks, rates, bands and samples, then read back the fields
// it counts and eases. The board tests build a DepartureBoard with make from a tally and pinned
// host facts, then read single values, uptimes, flap names or whole pages of cells. rowText turns
// a page's cell codes back into text so that a row can be compared as one string.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string rowText(const DepartureBoard::Cells& cells, int row) {
  // Each cell holds an index into this string. Code 0 shows as a blank flap, so the order of the
  // string must match the order of the board's flaps.
  static const char kShown[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.:-";
  std::string text;
  // Cells run row by row, kColumns to a row, so row r starts at cell r * kColumns.
  for (int c = 0; c < DepartureBoard::kColumns; ++c) text += kShown[cells[row * DepartureBoard::kColumns + c]];
  return text;
}

TEST(DepartureTallyTest, BeatsCountOnlyForwardStepsUnderFourBeatsAndNothingMovesWithoutAStep) {
  struct Step {
    double clock;
    double seconds;
    double beats;
  };
  // Clock 10 to 10.5 adds 0.5, and 10.5 to 12 adds 1.5. The step back to 3, the jump of 4.5 to 7.5
  // and the NaN clock add nothing, yet 7.5 is still remembered, since 8 then adds 0.5. The last
  // three steps, of zero, NaN or negative seconds, add nothing. The first seven steps each count a
  // kick.
  const Step steps[] = {{10, 0.1, 0},   {10.5, 0.1, 0.5}, {12, 0.1, 2},  {3, 0.1, 2},      {7.5, 0.1, 2},
                        {kNaN, 0.1, 2}, {8, 0.1, 2.5},    {9, 0.0, 2.5}, {9, kNaN, 2.5},    {9, -1, 2.5}};
  DepartureTally tally;
  for (const Step& step : steps) {
    tally.step({.beatClock = step.clock, .kick = true}, step.seconds);
    EXPECT_DOUBLE_EQ(tally.beats, step.beats) << step.clock << " after " << step.seconds;
  }
  EXPECT_EQ(tally.kicks, 7u) << "only steps of a positive finite length count";

  // A rate of 2.5 shows as tempo 150, that is 2.5 × 60. A rate of 20, NaN or −1 shows the cap of
  // 999.
  for (const auto& [rate, tempo] : std::vector<std::pair<double, int>>{{2.5, 150}, {20, 999}, {kNaN, 999}, {-1, 999}}) {
    tally.step({.beatClock = 8, .rate = rate}, 0.1);
    EXPECT_EQ(tally.tempo, tempo) << rate;
  }
}

TEST(DepartureTallyTest, TheEyeMovesAfterSixteenBarsOrAfterEightWithASectionChange) {
  const auto barsUntilMove = [](bool sectionChange) {
    DepartureTally tally;
    double clock = 0;
    // One beat a step, over 40 bars of four. The bar is returned the first time the eye leaves 1,
    // or 0 if it never leaves it.
    for (int beat = 0; beat < 4 * 40; ++beat) {
      clock += 1;
      tally.step({.beatClock = clock, .sectionChanged = sectionChange && beat == 4}, 0.5);
      if (tally.eye != 1) return tally.bar;
    }
    return std::uint64_t{0};
  };
  EXPECT_EQ(barsUntilMove(false), 16u);
  EXPECT_EQ(barsUntilMove(true), 8u);
}

TEST(DepartureTallyTest, LoudnessAndBandsEaseTowardTheirTargets) {
  std::vector<float> samples(64, 0.2f);
  samples[3] = float(kNaN);
  // 192 bins in six groups of 32, so bin 100 falls in group 3 and bin 191 in group 5.
  std::vector<float> bands(192, 0.0f);
  bands[100] = 0.8f;  // group 3
  bands[191] = 5.0f;  // group 5, clamped to 1
  DepartureTally tally;
  tally.step({.bands = bands, .samples = samples}, 0.1);
  // With 0.1 s the rise factor is 1 − e⁻¹. The level is three times the RMS of the samples, with
  // the NaN sample counted as zero: 63 squares of 0.04 over 64.
  const double rise = 1 - std::exp(-1.0);
  EXPECT_NEAR(tally.level, std::sqrt(0.04 * 63 / 64) * 3 * rise, 1e-5);
  EXPECT_NEAR(tally.bandLevels[3], 0.8 * rise, 1e-5);
  EXPECT_NEAR(tally.bandLevels[5], rise, 1e-5);
  // The mean is taken over all six bands: (0.8 + 1) × rise / 6.
  EXPECT_NEAR(tally.meanLevel, (1.8 * rise) / 6, 1e-5);
  const float before = tally.bandLevels[3];
  // After 0.55 s a band keeps e⁻¹ of its level.
  tally.step({.bands = std::vector<float>(192, 0.0f), .samples = samples}, 0.55);
  EXPECT_NEAR(tally.bandLevels[3], before * std::exp(-1.0), 1e-5) << "falls slower than it rises";
}

TEST(DepartureBoardTest, ValuesAreShownInTheirFormats) {
  DepartureTally tally;
  tally.beats = 123456789.5;
  tally.tempo = 1200;
  tally.kicks = 123456789;
  tally.level = 0.5f;
  tally.bandLevels = {0.1f, 0.1f, 0.2f, 0.2f, 0.0f, 0.0f};
  HostFacts facts = pinnedHostFacts();
  // Out-of-range facts feed the clamps: −3 cores show as 0, and a 140 per cent battery as 100. The
  // nine-digit counts show their last eight digits, 23456789, and 360000 s of uptime (100 hours)
  // shows as 4 days.
  facts.cores = -3;
  facts.screens = 150;
  facts.uptimeSeconds = 360000;
  facts.diskGigabytes = 2000000;
  facts.powerSource = 1;
  facts.batteryPercent = 140;
  facts.computerName = "Studio's PC (2)";
  const DepartureBoard board = DepartureBoard::make(tally, "llvmpipe (LLVM 15, 256 bits)", 12000, -60, facts);
  struct Row {
    int row;
    const char* value;
  };
  for (const Row& row : {Row{0, "llvmpipe (LLVM 15, 256 bits)"}, Row{1, "999"}, Row{2, "9999 GB"}, Row{3, "23456789"},
                         Row{5, "0"}, Row{6, "2 OF 4"}, Row{7, "4 DAYS"}, Row{8, "23456789"}, Row{14, "BATTERY 100"},
                         Row{17, "99"}, Row{18, "MID"}, Row{19, "999999 GB"}, Row{22, "50"}, Row{23, "23:59"},
                         Row{25, "Studios PC 2"}, Row{26, "42"}}) {
    EXPECT_EQ(board.value(row.row), row.value) << DepartureBoard::label(row.row);
  }
  struct Uptime {
    std::int64_t seconds;
    const char* text;
  };
  // Under 100 hours the uptime is hours and minutes, truncated: 12300 s is 3 h 25 min, and 59 s is
  // 0 min. A negative uptime counts as zero. From 100 hours on it is whole days, capped at 99999.
  for (const Uptime& up : {Uptime{12300, "3 HR 25 MIN"}, Uptime{359999, "99 HR 59 MIN"}, Uptime{59, "0 HR 0 MIN"},
                           Uptime{-5, "0 HR 0 MIN"}, Uptime{86400ll * 200000, "99999 DAYS"}}) {
    EXPECT_EQ(DepartureBoard::uptime(up.seconds), up.text);
  }
  // Characters outside the flaps' set are dropped, and doubled spaces become one. A name made only
  // of such characters comes out empty.
  for (const auto& [name, shown] : std::vector<std::pair<const char*, const char*>>{
           {"Studio\xE2\x80\x99s  box/", "Studios box"}, {"(/)", ""}, {"a\xE2\x80", "a"}}) {
    EXPECT_EQ(DepartureBoard::flapName(name), shown) << name;
  }
}

TEST(DepartureBoardTest, APinnedPageShowsLabelsLeftValuesRightAndMovesDownWithThePage) {
  DepartureTally tally;
  tally.beats = 7.9;
  // The fourth argument of make reads as seconds into the day: 36600 is 10:10, and the −60 above
  // wraps to 23:59. Beats 7.9 fall on the fourth beat of the bar: floor 7, mod 4 is 3, plus 1.
  const DepartureBoard board = DepartureBoard::make(tally, "llvmpipe (x)", 64, 36600, pinnedHostFacts());
  // Page p moves every row down p places, wrapping modulo the board's 27 values. Page 1 brings the
  // last value, 42, to the top, and page 31 moves row 7 to row 11 and row 23 (TIME) to row 0.
  const DepartureBoard::Cells first = board.rows(0);
  EXPECT_EQ(rowText(first, 0), " MACHINE       LLVMPIPE  X  ");
  EXPECT_EQ(rowText(first, 5), " PROCESSOR CORES         12 ");
  EXPECT_EQ(rowText(first, 6), " BAR                 4 OF 4 ");
  EXPECT_EQ(rowText(first, 7), " UPTIME         3 HR 25 MIN ");
  const DepartureBoard::Cells second = board.rows(1);
  EXPECT_EQ(rowText(second, 0), " ANS. ULT. QUESTION      42 ");
  EXPECT_EQ(rowText(second, 1), rowText(first, 0));
  const DepartureBoard::Cells later = board.rows(27 + 4);
  EXPECT_EQ(rowText(later, 0), " TIME                 10:10 ");
  EXPECT_EQ(rowText(later, 11), rowText(first, 7));

  // A value longer than the space after its label is cut at its right end, and the label and the
  // margins keep their places.
  DepartureBoard longValue = board;
  longValue.machineName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const DepartureBoard::Cells cut = longValue.rows(0);
  EXPECT_EQ(rowText(cut, 0), " MACHINE ABCDEFGHIJKLMNOPQR ");
}

}  // namespace
}  // namespace lum
