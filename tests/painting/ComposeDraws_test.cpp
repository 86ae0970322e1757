// The rules of the composed picture's draws: the levels a phase is shown between, when a live-thing row wakes and
// how many of its values its fragment follows, the block its fragment reads, and the scale live things are drawn at.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "painting/ComposeDraws.h"

namespace lum {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(ComposeDraws, APhaseIsShownBetweenTheTwoLevelsAroundIt) {
  struct Case {
    float phase;
    std::int32_t levels;
    bool box;
    std::int32_t levelA, levelB;
    float blend;
  };
  const Case cases[] = {
      {1.0f, 6, true, 5, 6, 1.0f},      // the last level, fully
      {0.5f, 6, true, 3, 4, 0.0f},      // on a level exactly
      {0.25f, 2, true, 0, 1, 0.5f},     // halfway between two
      {kNaN, 6, true, 0, 1, 0.0f},      // a phase not known rests at the first level
      {-3.0f, 6, true, 0, 1, 0.0f},     // below 0 is 0
      {0.7f, 40, true, 16, 17, 0.8f},   // at most 24 levels
      {0.7f, 0, true, 0, 1, 0.7f},      // at least one
      {0.25f, 2, false, 0, 1, 0.0f},    // without a box nothing is blended
  };
  for (const Case& c : cases) {
    const StirLevels levels = stirLevels(c.phase, c.levels, c.box);
    EXPECT_EQ(levels.levelA, c.levelA) << c.phase << " of " << c.levels;
    EXPECT_EQ(levels.levelB, c.levelB) << c.phase << " of " << c.levels;
    EXPECT_NEAR(levels.blend, c.blend, 1e-5f) << c.phase << " of " << c.levels;
  }
  EXPECT_FLOAT_EQ(easedPhase(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(easedPhase(0.25f), 0.15625f);
  EXPECT_FLOAT_EQ(easedPhase(2.0f), 1.0f);
  EXPECT_FLOAT_EQ(easedPhase(kNaN), 0.0f);
}

// An asleep row is drawn at rest: its waking values (and the one named to wake it) set exactly to rest among the
// values its fragment reads, the others as they are.
TEST(ComposeDraws, AnAsleepRowIsDrawnWithItsWakingValuesAtRest) {
  struct Case {
    const char* what;
    std::int32_t wakeCount, wakeIndex;
    std::vector<float> kept, rested;
  };
  const Case cases[] = {
      {"its wake count", 2, -1, {5e-5f, -5e-5f, 0.7f, 0.3f}, {0, 0, 0.7f, 0.3f}},
      {"and the value named", 1, 3, {5e-5f, 0.7f, 0.2f, 5e-5f}, {0, 0.7f, 0.2f, 0}},
      {"every value without a wake count", 0, -1, {5e-5f, 1e-5f, -2e-5f}, {0, 0, 0}},
      {"a named value past those kept", 1, 9, {5e-5f, 0.4f}, {0, 0.4f}},
  };
  for (const Case& c : cases) {
    LiveThingRow row;
    row.valueCount = 13, row.wakeCount = c.wakeCount, row.wakeIndex = c.wakeIndex;
    std::vector<float> kept = c.kept;
    restLiveValues(row, kept);
    EXPECT_EQ(kept, c.rested) << c.what;
  }
}

TEST(ComposeDraws, ARowWakesOnItsWakingValuesAndKeepsWhatItsFragmentReads) {
  LiveThingRow row;
  row.valueCount = 13, row.wakeCount = 6;
  std::array<float, 64> values{};
  EXPECT_FALSE(liveRowAwake(row, values)) << "every value at rest";
  values[5] = 0.00005f;
  EXPECT_FALSE(liveRowAwake(row, values)) << "within a ten-thousandth of rest";
  values[5] = 0.01f;
  EXPECT_TRUE(liveRowAwake(row, values));
  values[5] = kInfinity;
  EXPECT_FALSE(liveRowAwake(row, values)) << "a value not finite wakes nothing";
  values[5] = 0, values[9] = -0.5f;
  EXPECT_FALSE(liveRowAwake(row, values)) << "past the waking values";
  row.wakeIndex = 9;
  EXPECT_TRUE(liveRowAwake(row, values)) << "the one value named to wake it";
  row.wakeIndex = 13;
  values[13] = 1;
  EXPECT_FALSE(liveRowAwake(row, values)) << "a waking value past the row's values";
  row.wakeIndex = -1, row.wakeCount = 0;
  EXPECT_TRUE(liveRowAwake(row, values)) << "without a wake count every value of the row wakes it";

  struct Kept {
    std::uint32_t valueCount;
    std::int32_t keepCount, wakeCount;
    std::uint32_t kept;
  };
  for (const Kept& k : {Kept{13, 8, 6, 8}, Kept{13, 4, 6, 6}, Kept{13, 0, 6, 13}, Kept{13, 14, 6, 13},
                        Kept{64, 0, 0, 64}, Kept{14, 4, 4, 4}}) {
    row.valueCount = k.valueCount, row.keepCount = k.keepCount, row.wakeCount = k.wakeCount;
    EXPECT_EQ(liveValuesKept(row), k.kept) << k.valueCount << " values, keep " << k.keepCount << ", wake "
                                           << k.wakeCount;
  }
}

TEST(ComposeDraws, TheLiveBlockCarriesFiniteValuesTheBoxAndAClampedDivisor) {
  const std::vector<float> values{0.5f, kNaN, -kInfinity, 2.0f};
  const std::array<float, 4> box{1, 2, 30, 40};
  const LiveBytes bytes = liveBytes(values, box, 2.5f);
  EXPECT_EQ(bytes.values[0], 0.5f);
  EXPECT_EQ(bytes.values[1], 0.0f) << "NaN";
  EXPECT_EQ(bytes.values[2], 0.0f) << "infinite";
  EXPECT_EQ(bytes.values[3], 2.0f);
  EXPECT_EQ(bytes.values[4], 0.0f) << "values not given";
  EXPECT_EQ(bytes.box, box);
  EXPECT_EQ(bytes.info, (std::array<float, 4>{4, 2.5f, 0, 0}));
  const std::vector<float> many(80, 1.0f);
  EXPECT_EQ(liveBytes(many, {}, 1).info[0], 64.0f) << "at most 64 values";
  struct Divisor {
    float given;
    float used;
  };
  for (const Divisor& d : {Divisor{kNaN, 1}, Divisor{0.5f, 1}, Divisor{7, 4}, Divisor{kInfinity, 1}}) {
    EXPECT_EQ(liveBytes(values, box, d.given).info[1], d.used) << d.given;
  }
  for (const auto& [given, used] : {std::pair{0, 1.0f}, std::pair{1, 1.0f}, std::pair{3, 3.0f}, std::pair{9, 4.0f}}) {
    EXPECT_EQ(castBytes(values, {}, given).info[1], used) << given;
  }
}

TEST(ComposeDraws, LiveThingsAreDrawnAtTheRowsScaleOrAsMuchSmallerAsTheTrace) {
  struct Case {
    std::int32_t divisor;
    bool follows;
    PixelSize traced, shown;
    float scale;
    PixelSize smaller;
  };
  const Case cases[] = {
      {1, false, {1920, 1080}, {1280, 720}, 1.0f, {1920, 1080}},
      {3, false, {1920, 1080}, {1920, 1080}, 3.0f, {640, 360}},
      {7, false, {1920, 1080}, {1920, 1080}, 4.0f, {480, 270}},          // a divisor of 7 is taken as 4
      {1, true, {1920, 1200}, {1280, 800}, 1.5f, {1280, 800}},            // the trace 1.5 times the window
      {1, true, {1920, 1200}, {1800, 1100}, 1.0f, {1920, 1200}},          // under 1.1 times: drawn at its size
      {2, true, {1920, 1200}, {1280, 800}, 2.0f, {960, 600}},             // the row's own divisor is larger
      {1, true, {1920, 1200}, {320, 200}, 4.0f, {480, 300}},              // at most 4
      {1, true, {1920, 1200}, {0, 0}, 1.0f, {1920, 1200}},                // a window not known
      {4, false, {3, 1}, {3, 1}, 4.0f, {1, 1}},                           // never below one pixel
  };
  for (const Case& c : cases) {
    const float scale = liveScaleFor(c.divisor, c.follows, c.traced, c.shown);
    EXPECT_FLOAT_EQ(scale, c.scale) << c.divisor << " " << c.shown.width;
    const PixelSize smaller = smallerLiveSize(c.traced, scale);
    EXPECT_EQ(smaller.width, c.smaller.width) << c.divisor << " " << c.shown.width;
    EXPECT_EQ(smaller.height, c.smaller.height) << c.divisor << " " << c.shown.width;
  }
}

}  // namespace
}  // namespace lum
