// The Narrows on the processor: where the journey stands at a beat count, the bridges' repeating run of
// measures, the beat count read from the environment's text, the cable meters and their means, the silence
// streak, and what one heard frame changes.
#include "places/vol5/NarrowsEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "hearing/Hearing.h"

namespace lum {
namespace {

// Non-finite beat counts and time steps used below to check that each entry point reads them as
// the start or changes nothing.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NarrowsEffect, ThePositionAtABeatCount) {
  struct Case {
    double beats;
    double metres;
    std::uint64_t bridge;
    double distance;
  };
  // Eight metres a beat, with a bridge every 128 beats; the bridge count and distance switch 2
  // beats (16 m) past each multiple of 128, so distance runs from 1008 down to -16. Trace 129.9:
  // 1039.2 m, still bridge 0, 1024 - 1039.2 = -15.2. Negative and non-finite counts read as the
  // start, and 1e12 reads as 1e9 beats (8e9 m, bridge 7812499, distance 0).
  const Case cases[] = {
      {0, 0, 0, 1024},         {-5, 0, 0, 1024},          {kNan, 0, 0, 1024},       {kInf, 0, 0, 1024},
      {128, 1024, 0, 0},       {129.9, 1039.2, 0, -15.2}, {130, 1040, 1, 1008},     {258, 2064, 2, 1008},
      {1e12, 8e9, 7812499, 0}, {-kInf, 0, 0, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beats);
    const NarrowsPosition at = NarrowsEffect::position(c.beats);
    EXPECT_NEAR(at.metres, c.metres, 1e-9);
    EXPECT_EQ(at.bridge, c.bridge);
    EXPECT_NEAR(at.distance, c.distance, 1e-6);
  }
}

// Fills a block with 1.5 as the value row 0 echoes first, means 0.25 and 0.75, and silent cables
// unless levels is given; levels must hold at least 64 floats for the span.
NarrowsBlock blockAt(double beats, const float* levels = nullptr, double silent = 0, float quiet = 0) {
  float none[NarrowsEffect::kCables] = {};
  NarrowsBlock block;
  NarrowsEffect::fillBlock(block, 1.5f, beats, std::span<const float, 64>(levels ? levels : none, 64), 0.25f, 0.75f,
                           silent, quiet);
  return block;
}

TEST(NarrowsEffect, TheBridgesComeInARepeatingRunOfFour) {
  // Bridge q's kind, width and C - B (0 where C is drawn rather than tied to B).
  struct Case {
    std::uint32_t bridge;
    float kind;
    float width;
  };
  // The kind repeats every four bridges as 0, 1, 0, 2 by q mod 4, so 10 gives 0 and 2999999 gives
  // 2; only kind 1 is 14 wide.
  const Case cases[] = {{0, 0, 6}, {1, 1, 14}, {2, 0, 6}, {3, 2, 6}, {4, 0, 6}, {5, 1, 14}, {6, 0, 6}, {7, 2, 6},
                        {10, 0, 6}, {2999999, 2, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bridge);
    // The block of the journey standing just before bridge q: rows 19 and 22 hold bridge q itself.
    const NarrowsBlock block = blockAt(128.0 * c.bridge + 3);
    EXPECT_EQ(block.rows[0][2], float(c.bridge));
    EXPECT_EQ(block.rows[22][0], c.kind);
    EXPECT_EQ(block.rows[22][1], c.width);
    // The third entry of row 22 is the bridge number mod 3, a cycle apart from the kind's four.
    EXPECT_EQ(block.rows[22][2], float(c.bridge % 3));
    const float a = block.rows[19][0], b = block.rows[19][1], cc = block.rows[19][2], d = block.rows[19][3];
    EXPECT_GE(a, 380);
    EXPECT_LT(a, 520);
    EXPECT_GE(b, 58);
    EXPECT_LT(b, 70);
    // Kind 2 ties C to B at +32.6; every other kind draws C in [172, 216).
    if (c.kind == 2) {
      EXPECT_FLOAT_EQ(cc, b + 32.6f);
    } else {
      EXPECT_GE(cc, 172);
      EXPECT_LT(cc, 216);
    }
    // D clears B by the width plus 24 to 40.
    EXPECT_GE(d, b + c.width + 24);
    EXPECT_LT(d, b + c.width + 40);
  }
}

TEST(NarrowsEffect, TheThreeBridgesAheadFollowOnAndKeepTheirMeasures) {
  // At 1 beat bridge 0 is ahead and at 130 bridge 1 is, so each row of the later block must equal
  // the next row of the earlier one: a bridge's measures depend only on its number.
  const NarrowsBlock before = blockAt(1), after = blockAt(130);
  for (int row : {19, 22}) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(after.rows[row][i], before.rows[row + 1][i]) << "bridge 1 seen first, then as the one ahead";
      EXPECT_EQ(after.rows[row + 1][i], before.rows[row + 2][i]) << "bridge 2";
    }
  }
  EXPECT_NE(before.rows[19][0], before.rows[20][0]) << "spans differ from one bridge to the next";
}

TEST(NarrowsEffect, TheBlockCarriesThePhaseTheMeansAndTheCables) {
  float levels[NarrowsEffect::kCables];
  for (int j = 0; j < NarrowsEffect::kCables; ++j) levels[j] = float(j) / 64.0f;
  // At 13 beats: metres 104, distance 1024 - 104 = 920, phase (13 mod 8) / 8 = 5/8; rows 3 to 18
  // hold the cable levels four to a row, so cable 63 lands in row 18, column 3.
  const NarrowsBlock block = blockAt(13, levels);
  EXPECT_FLOAT_EQ(block.rows[0][0], 1.5f);
  EXPECT_FLOAT_EQ(block.rows[0][1], 920);
  EXPECT_FLOAT_EQ(block.rows[0][3], 104);
  EXPECT_FLOAT_EQ(block.rows[1][0], 5.0f / 8.0f);
  EXPECT_FLOAT_EQ(block.rows[1][1], 0.25f);
  EXPECT_FLOAT_EQ(block.rows[1][2], 0.75f);
  EXPECT_FLOAT_EQ(block.rows[3][0], 0);
  EXPECT_FLOAT_EQ(block.rows[18][3], 63.0f / 64.0f);
  EXPECT_FLOAT_EQ(blockAt(-3).rows[1][0], 0) << "no phase before the start";
  // Just under 8e6 beats, a multiple of 8, the phase must not round up to a whole.
  EXPECT_LT(blockAt(8 * 1e6 - 1e-9).rows[1][0], 1.0f) << "the phase stays below a whole";
}

TEST(NarrowsEffect, TheEnvironmentsBeatCountIsAFiniteNumberInRange) {
  struct Case {
    const char* text;
    double beats;
  };
  // A leading number is read and the rest ignored ("12abc" gives 12); negatives, words, empty text
  // and non-finite values give 0, and counts too large clamp to kMostBeats.
  const Case cases[] = {{"130", 130},  {"128.5", 128.5}, {"word", 0},   {"-40", 0},        {"inf", 0},
                        {"nan", 0},    {"1e300", NarrowsEffect::kMostBeats}, {"", 0}, {"12abc", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NarrowsEffect::beatsFromText(c.text), c.beats);
  }
}

TEST(NarrowsEffect, CablesClimbFastSinkSlowlyAndReadAgainstTheirPeaks) {
  float levels[64] = {};
  double peaks[64] = {};
  // Three bands feed each cable, so cable j reads bands 3j to 3j+2.
  std::vector<float> bands(192, 0.0f);
  const auto run = [&](float value, int frames) {
    for (float& band : bands) band = value;
    for (int i = 0; i < frames; ++i) NarrowsEffect::stepCables(levels, peaks, bands, 1.0 / 60);
  };
  // On the first frame the target is a full meter, but a climb of 20 a second allows only 20/60.
  run(0.5f, 1);
  EXPECT_NEAR(levels[0], 20.0 / 60, 1e-5) << "climbs at 20 a second";
  run(0.5f, 5);
  EXPECT_FLOAT_EQ(levels[10], 1.0f) << "the first sound reads as a full meter";
  // While heard, the peak fades with a 6-second time constant, so after one second the 0.25 tone
  // reads 0.25 / (0.5 e^(-1/6)), about 0.59.
  run(0.25f, 60);
  EXPECT_NEAR(levels[10], 0.25 / (0.5 * std::exp(-1.0 / 6)), 0.03) << "a halved tone reads near half as the peak fades";
  const float before = levels[10];
  // Six silent frames are a tenth of a second, so the meter drops 0.16.
  run(0.0f, 6);
  EXPECT_NEAR(levels[10], before - 0.16, 1e-4) << "sinks at 1.6 a second";
  const double peak = peaks[10];
  // 0.01 is under the 0.02 hearing line, so the peak holds and the meter reads 0.
  run(0.01f, 60);
  EXPECT_EQ(peaks[10], peak) << "a peak fades only while its bands are heard";
  EXPECT_EQ(levels[10], 0.0f);

  // NaN and negative bands count as 0, leaving 0.09 / 3 = 0.03 for cable 7.
  bands[3 * 7] = std::numeric_limits<float>::quiet_NaN();
  bands[3 * 7 + 1] = 0.09f;
  bands[3 * 7 + 2] = -1.0f;
  NarrowsEffect::stepCables(levels, peaks, bands, 1.0 / 60);
  EXPECT_GT(levels[7], 0.0f) << "0.09 over three bands is 0.03, above 0.02";
  // Cable 7 has had the same history as cable 10, so peaks[10] stands for its old peak; one frame
  // of decay is exp(-(1/60) / 6) = exp(-1/360).
  EXPECT_NEAR(peaks[7], std::max(0.03, peak * std::exp(-1.0 / 360)), 1e-6);

  const float frozen = levels[7];
  for (double dt : {0.0, -1.0, kNan, kInf}) NarrowsEffect::stepCables(levels, peaks, bands, dt);
  EXPECT_EQ(levels[7], frozen) << "a refused time step freezes the meters";
  NarrowsEffect::stepCables(levels, peaks, std::span<const float>(), 1.0 / 60);
  EXPECT_LT(levels[7], frozen) << "no bands at all is silence";
}

TEST(NarrowsEffect, TheMeansFollowTheirCablesAtTheirOwnPace) {
  float levels[64] = {};
  // Cables 0 to 15 full and every cable from 32 on at 0.
  for (int j = 0; j < 16; ++j) levels[j] = 1.0f;
  for (int j = 16; j < 32; ++j) levels[j] = 1.0f;  // belong to neither mean
  float low = 0, high = 0.5f;
  // The expected values fit low rising dt/0.3 toward its full cables and high falling dt/2.5
  // toward the zero of its cables.
  NarrowsEffect::stepMeans(low, high, levels, 0.05);
  EXPECT_NEAR(low, 0.05 / 0.3, 1e-6);
  EXPECT_NEAR(high, 0.5 - 0.05 / 2.5, 1e-6);
  // A dt of 1.0 is taken as 0.1, adding 0.1/0.3 to low.
  NarrowsEffect::stepMeans(low, high, levels, 1.0);
  EXPECT_NEAR(low, 0.05 / 0.3 + 0.1 / 0.3, 1e-6) << "a long step counts as a tenth of a second";
}

TEST(NarrowsEffect, OneStreakEverySevenSilentSecondsForNineTenthsOfASecond) {
  for (int window = 0; window < 6; ++window) {
    SCOPED_TRACE(window);
    int shown = 0;
    float strongest = 0;
    // 700 steps of 0.01 s cover one 7-second window; 0.9 s shown is about 90 steps.
    for (int step = 0; step < 700; ++step) {
      const NarrowsStreak streak = NarrowsEffect::streak(7.0 * window + step * 0.01);
      if (!streak.shows) continue;
      ++shown;
      strongest = std::max(strongest, streak.weight);
      EXPECT_GE(streak.headY, 0.34f - 0.3f);
      EXPECT_LE(std::abs(streak.headX), 0.65f + 0.3f);
    }
    EXPECT_NEAR(shown, 90, 2);
    EXPECT_NEAR(strongest, 1.0f, 0.01f);
  }
  for (double t : {-1.0, kNan, kInf}) EXPECT_FALSE(NarrowsEffect::streak(t).shows);
  // unit maps a 32-bit value into [0, 1): zero to 0 and the largest value to just below 1.
  EXPECT_EQ(NarrowsEffect::unit(0), 0.0f);
  EXPECT_LT(NarrowsEffect::unit(0xFFFFFFFFu), 1.0f);
}

// The Hearing points into bands, so the vector must outlive the hear call.
Hearing heardFrame(const std::vector<float>& bands, bool paused, float aspect, double beats, double dt) {
  Hearing hearing;
  hearing.bands = bands.data();
  hearing.bandCount = bands.size();
  hearing.paused = paused;
  hearing.aspect = aspect;
  hearing.beats = beats;
  hearing.dt = dt;
  return hearing;
}

// Finds the named line among the place's statistics and reads its count or its real value; a
// missing name fails the test and answers 0.
double statistic(NarrowsEffect& place, const char* name) {
  std::vector<StatLine> lines;
  place.statistics(lines);
  for (const StatLine& line : lines) {
    if (line.name == name) return line.isCount ? double(line.count) : line.real;
  }
  ADD_FAILURE() << "no statistic " << name;
  return 0;
}

TEST(NarrowsEffect, AHeardFrameMovesTheJourneyAndAPausedOneOnlyItsAspect) {
  NarrowsEffect place;
  const std::vector<float> loud(192, 0.5f), silent(192, 0.0f);
  // 130 beats is 2 past 128, where bridge 1 counts as passed, at 8 × 130 = 1040 m.
  place.hear(heardFrame(loud, false, 2.0f, 130, 1.0 / 60));
  EXPECT_EQ(statistic(place, "bridges passed"), 1);
  EXPECT_DOUBLE_EQ(statistic(place, "metres come"), 1040);
  EXPECT_GT(statistic(place, "highest cable"), 0.3);
  // A paused frame with beats 400 and aspect -1 must leave the journey where it stood.
  place.hear(heardFrame(silent, true, -1.0f, 400, 1.0 / 60));
  EXPECT_DOUBLE_EQ(statistic(place, "metres come"), 1040) << "paused";
  place.hear(heardFrame(silent, false, 0.0f, kNan, 1.0 / 60));
  EXPECT_DOUBLE_EQ(statistic(place, "metres come"), 1040) << "a beat count that is not finite keeps the last";
}

}  // namespace
}  // namespace lum
