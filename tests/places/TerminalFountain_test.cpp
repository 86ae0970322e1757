// Terminal B's fountain: valves that open fast and close slowly from the band groups, the phrase's figure,
// cycle and colour, the kick and beat-gap marks, the beat span of a frame, and the moments counted into the
// valves' record with the frame's excess dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "places/vol5/TerminalFountain.h"

namespace lum::testing {
namespace {

// One sixtieth of a second, the step most frames here advance the fountain by.
constexpr double kFrame = 1.0 / 60.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using Block = TerminalFountainBlock;

TEST(TerminalFountainTest, EachValveFollowsItsTwelveBandsOpeningFastAndClosingSlowly) {
  std::vector<float> bands(192, 0.0f);
  // Valve k follows bands 12k to 12k+11, so bands 24..35 feed valve 2 and the not-a-number at band
  // 40 falls in valve 3, which must stay shut.
  for (int i = 24; i < 36; ++i) bands[std::size_t(i)] = 0.5f;  // the third group only
  bands[40] = std::numeric_limits<float>::quiet_NaN();           // not a level: counted as nothing
  TerminalFountain fountain;
  Block block;
  // The step equals the opening time constant of 0.035 s, so from shut the valve covers 1 - e^-1
  // of the way to its target, which the expectation shows to be 1 for this group.
  fountain.listen(block, bands.data(), bands.size(), false, 0, 0.035);
  EXPECT_NEAR(block.values[2], 1 - std::exp(-1.0), 1e-5) << "one opening time constant to the peak";
  for (int i : {0, 1, 3, 15}) EXPECT_EQ(block.values[std::size_t(i)], 0.0f) << i;
  EXPECT_EQ(block.values[Block::kLoud], 1.0f);
  const std::vector<float> silence(192, 0.0f);
  // Taken before the silent frame so the closing step can be checked against it.
  const float open = fountain.levels[2];
  // A step of 0.16 s is one closing time constant toward zero, which leaves e^-1 of the opening.
  fountain.listen(block, silence.data(), silence.size(), false, 0, 0.16);
  EXPECT_NEAR(block.values[2], open * std::exp(-1.0), 1e-5) << "silence closes with 0.16 s";
  EXPECT_EQ(block.values[Block::kLoud], 0.0f);
  // A null band pointer with a count of 0 still runs a closing step, so the valve keeps falling.
  fountain.listen(block, nullptr, 0, false, 0, kFrame);
  EXPECT_LT(block.values[2], open * std::exp(-1.0)) << "no bands at all is silence";
}

TEST(TerminalFountainTest, SilenceLetsTheLevelAndColourFallAndCountsNoBeatGaps) {
  std::vector<float> loud(192, 0.3f);
  TerminalFountain fountain;
  Block block;
  // The beat rises 3 a second while frames come 60 a second, so a whole beat is crossed every 20
  // frames: about 29 crossings by beat 29.95, which is phrase 1.
  for (int frame = 0; frame < 600; ++frame) fountain.listen(block, loud.data(), loud.size(), false, frame * 0.05, kFrame);
  EXPECT_NEAR(fountain.level, 1.0f, 0.01f) << "0.35 + 0.65 x a full mean";
  EXPECT_NEAR(fountain.colour[0], 0.57f, 0.01f) << "phrase 1's colour: pair 1";
  EXPECT_GT(fountain.beatGaps, 20u);
  const std::vector<float> silence(192, 0.0f);
  const std::uint32_t gaps = fountain.beatGaps;
  // 72 frames of a sixtieth are 1.2 s of silence: the level falls to e^-2 with its 0.6 s constant,
  // the colour to e^-1 with 1.2 s, and the valves to about e^-7.5 with 0.16 s.
  for (int frame = 600; frame < 672; ++frame) {
    fountain.listen(block, silence.data(), silence.size(), false, frame * 0.05, kFrame);
  }
  EXPECT_EQ(fountain.beatGaps, gaps) << "beats pass in silence without a mark";
  EXPECT_NEAR(fountain.level, std::exp(-72 * kFrame / 0.6), 0.01);
  EXPECT_NEAR(fountain.colour[0], 0.57f * std::exp(-72 * kFrame / 1.2), 0.01) << "fading to black over 1.2 s";
  EXPECT_LT(block.values[Block::kOpening], 0.01f) << "the valves closed with 0.16 s";
}

TEST(TerminalFountainTest, ThePhraseChoosesFigureCycleAndColourPair) {
  struct Case {
    double beat;
    float figure, cycle, pair;
  } cases[] = {
      {300, 8, 3, 2},   // phrase 18: the order's entry at 5
      {0, 1, 0, 0},     // not positive: phrase 0
      {15.9, 1, 0, 0},
      {16, 5, 1, 1},
      {-40, 1, 0, 0},
      {1e12, 5, 0, 0},  // phrase held at 1,000,000
  };
  // A fresh fountain for each case, so one frame without bands sets figure, cycle and pair from
  // its beat alone.
  for (const Case& c : cases) {
    TerminalFountain fountain;
    Block block;
    fountain.listen(block, nullptr, 0, false, c.beat, kFrame);
    EXPECT_EQ(block.values[Block::kFigure], c.figure) << c.beat;
    EXPECT_EQ(block.values[Block::kCycle], c.cycle) << c.beat;
    EXPECT_EQ(block.values[Block::kPair], c.pair) << c.beat;
  }
}

TEST(TerminalFountainTest, AFramesBeatSpanIsCutWhereTheBeatJumps) {
  struct Case {
    double before, now, spanBefore, spanNow;
  } cases[] = {
      {10.0, 10.5, 10.0, 10.5},      // a step within a beat spans it
      {10.0, 9.0, 9.0, 9.0},         // backwards: starts where it stands
      {10.0, 11.0, 11.0, 11.0},      // a whole beat or more: the same
      {4095.5, 4096.2, 4095.5, 4096.2},  // wrapped at 4096, the span kept
      {4096.5, 4096.7, 0.5, 0.7},
      {-2.5, -2.25, -2.5, -2.25},  // the remainder keeps the sign
  };
  // The first frame sets the beat before; the second gives the span. The cases show both ends lose
  // the same multiple of 4096, taken from the earlier beat, so 4095.5 to 4096.2 stays continuous
  // while 4096.5 to 4096.7 becomes 0.5 to 0.7.
  for (const Case& c : cases) {
    TerminalFountain fountain;
    Block block;
    fountain.listen(block, nullptr, 0, false, c.before, kFrame);
    fountain.listen(block, nullptr, 0, false, c.now, kFrame);
    EXPECT_NEAR(block.values[Block::kBeatBefore], c.spanBefore, 1e-3) << c.before << " to " << c.now;
    EXPECT_NEAR(block.values[Block::kBeatNow], c.spanNow, 1e-3) << c.before << " to " << c.now;
  }
  // With no earlier frame, the span is only the current beat.
  TerminalFountain first;
  Block block;
  first.listen(block, nullptr, 0, false, 300, kFrame);
  EXPECT_EQ(block.values[Block::kBeatBefore], block.values[Block::kBeatNow]) << "a first beat spans nothing";
  // 300 is kept as the current beat.
  first.listen(block, nullptr, 0, false, kNaN, kFrame);
  EXPECT_EQ(first.beatNow, 300) << "a beat that is not a number keeps the last";
}

TEST(TerminalFountainTest, KicksAndBeatGapsMarkForTheirShortTimes) {
  std::vector<float> loud(192, 0.3f);
  TerminalFountain fountain;
  Block block;
  // The beat of 0.9 is not yet past beat 1, so no gap is marked in this frame.
  fountain.listen(block, loud.data(), loud.size(), true, 0.9, kFrame);
  EXPECT_EQ(block.values[Block::kKick], 1.0f);
  EXPECT_EQ(fountain.kicksHeard, 1u);
  // 1/60 + 0.03 s is under the kick's 0.06 s, so its mark holds; the beat moves from 0.9 to 1.1
  // across beat 1, which marks one gap.
  fountain.listen(block, loud.data(), loud.size(), false, 1.1, 0.03);
  EXPECT_EQ(block.values[Block::kKick], 1.0f) << "0.06 s lasts into the next frame";
  EXPECT_EQ(block.values[Block::kGap], 1.0f);
  EXPECT_EQ(fountain.beatGaps, 1u);
  // 0.0967 s have now passed since the kick, so its mark has ended.
  fountain.listen(block, loud.data(), loud.size(), false, 1.2, 0.05);
  EXPECT_EQ(block.values[Block::kKick], 0.0f);
  EXPECT_EQ(block.values[Block::kGap], 0.0f);
  fountain.listen(block, loud.data(), loud.size(), true, 1.2, 0.0);
  EXPECT_EQ(fountain.kicksHeard, 1u) << "a kick in a frame without time is not counted";
}

TEST(TerminalFountainTest, MomentsFillTheRecordAFrameAtATimeWithTheExcessDropped) {
  struct Case {
    double step;
    std::uint32_t rows;
    double fraction;
  } cases[] = {{0.0625, 15, 0}, {1.0 / 64, 3, 0.75}, {0.5, 64, 0}, {0, 0, 0}, {-1, 0, 0}, {kNaN, 0, 0}};
  for (const Case& c : cases) {
    TerminalFountain fountain;
    Block block;
    fountain.countMoments(block, c.step);
    EXPECT_EQ(fountain.rows, c.rows) << c.step;
    EXPECT_EQ(block.values[Block::kRows], float(c.rows)) << c.step;
    EXPECT_NEAR(fountain.momentFraction, c.fraction, 1e-9) << c.step;
  }
  TerminalFountain fountain;
  Block block;
  // 500 of a 512-row record, so the next 15 rows wrap.
  fountain.momentsRecorded = 500;
  // Rows 500..511 and then 0..2 are written, so the next frame starts at (500 + 15) mod 512 = 3.
  fountain.countMoments(block, 0.0625);
  EXPECT_EQ(block.values[Block::kFirstRow], 500.0f);
  fountain.countMoments(block, 0.0625);
  EXPECT_EQ(block.values[Block::kFirstRow], 3.0f) << "rows 500..511, then 0..2 were written";
}

}  // namespace
}  // namespace lum::testing
