// What the music moves at the filling station: the pump's figure slot by slot with its rolls and sway, the sign's
// letters and the pumps' glasses, the flies gathering in silence and circling with the beat, and the block.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "places/vol5/StationMusic.h"

namespace lum::testing {
namespace {

// One frame at sixty a second, the step most of these tests feed.
constexpr double kFrame = 1.0 / 60.0;
// A clock, beat count or step that is no number, fed to check each is held or falls back.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each slot lasts 16 s of clock, so 16 x slot + 15.5 reads the slot's last half second, after any
// roll has finished.
TEST(StationMusicTest, ThePumpFigureOfEachSlotFromTheClocksStart) {
  const double figures[] = {4.6, 7.4, 4.6, 7.4, 10.95, 4.6, 9.4, 10.95};
  for (int slot = 0; slot < 8; ++slot) {
    EXPECT_DOUBLE_EQ(pumpFigure(16.0 * slot + 15.5).figure, figures[slot]) << slot;
  }
  // Over 4000 slots, no slot ever repeats the figure of the slot before it.
  for (int slot = 0; slot < 4000; ++slot) {
    ASSERT_NE(pumpFigure(16.0 * slot + 15.5).figure, pumpFigure(16.0 * slot + 31.5).figure) << slot;
  }
  // A negative clock or a NaN clock reads as slot 0 and its 4.6.
  for (double clock : {-5.0, kNaN}) EXPECT_EQ(pumpFigure(clock).figure, 4.6) << clock;
}

// A roll lasts the change in figure divided by 0.9: 4.6 to 7.4 is 2.8 / 0.9 = 3.11 s, and 10.95 to
// 4.6 in slot 5 is 6.35 / 0.9 = 7.06 s.
TEST(StationMusicTest, ThePumpRollsToItsNewFigureThenSways) {
  struct Case {
    double clock, figure, swing, sway;
  } cases[] = {
      {0.5, 4.6, 0, 0.5},                                   // slot 0 has no roll: it sways at once
      {16 + 3.11 / 2, (4.6 + 7.4) / 2, 1, 0},                // halfway through the first roll
      {16 + 3.12, 7.4, 0, 0},                               // 2.8 / 0.9 s later it stands
      {80 + 7.06 / 2, (10.95 + 4.6) / 2, -1, 0},             // a roll down swings the other way
      {80 + 7.06 + 0.5, 4.6, 0, 0.5},                       // then sways in over a second
      {80 + 15.5, 4.6, 0, std::sin(std::numbers::pi * (15.5 - 6.35 / 0.9)) * 0.5},  // and out over the last
  };
  for (const Case& c : cases) {
    const PumpFigure pump = pumpFigure(c.clock);
    EXPECT_NEAR(pump.figure, c.figure, 0.01) << c.clock;
    EXPECT_NEAR(pump.swing, c.swing, 0.01) << c.clock;
    EXPECT_NEAR(pump.sway, c.sway, 0.01) << c.clock;
  }
}

// The 38 lit bands of 192 are the lowest fifth, so only letter 0 lights.
TEST(StationMusicTest, LettersFollowTheirFifthsAndTheGlassesRiseSlowlyAndFallSlower) {
  std::vector<float> bands(192, 0.0f);
  for (int i = 0; i < 38; ++i) bands[i] = 0.4f;  // the lowest fifth only
  StationGauges gauges;
  for (int frame = 0; frame < 4; ++frame) gauges.update(bands.data(), bands.size(), kFrame);
  EXPECT_FLOAT_EQ(gauges.letters[0], 1.0f);
  for (int j = 1; j < 5; ++j) EXPECT_EQ(gauges.letters[j], 0.0f) << j;
  EXPECT_LT(gauges.leftGlass, 0.3f) << "the glass fills over about a quarter second";
  for (int frame = 0; frame < 120; ++frame) gauges.update(bands.data(), bands.size(), kFrame);
  // Only letter 0 of the five is lit, so presence settles near a fifth.
  EXPECT_NEAR(gauges.leftGlass, 0.5f, 0.01f) << "half of letters 0 and 1";
  EXPECT_NEAR(gauges.presence, 0.2f, 0.01f);
  EXPECT_TRUE(gauges.music);
  const std::vector<float> silence(192, 0.0f);
  // A half-second step counts as 0.1 s, so the glass falls 0.028 and letter 0 falls 0.11.
  gauges.update(silence.data(), silence.size(), 0.5);
  EXPECT_NEAR(gauges.leftGlass, 0.5f - 0.028f, 1e-4) << "falls 0.28 a second, a step counting at most 0.1 s";
  EXPECT_NEAR(gauges.letters[0], 1.0f - 0.11f, 1e-5);
  // A zero, NaN or negative step leaves every letter where it was.
  for (double step : {0.0, kNaN, -1.0}) {
    StationGauges held = gauges;
    held.update(bands.data(), bands.size(), step);
    EXPECT_EQ(held.letters[0], gauges.letters[0]) << step;
  }
}

TEST(StationMusicTest, FliesGatherInSilenceAndCircleTheLampWithTheBeat) {
  StationFlies flies;
  double beats = 0;
  // The clock gains two beats a second for 4 s, and the speed target is 1.
  for (int frame = 0; frame < 240; ++frame) flies.move(beats += 2 * kFrame, kFrame, 0.0f, 1.0f);
  EXPECT_NEAR(flies.speed, 1.0f, 0.01f);
  // The phase is 0.9 a beat, but it only reaches the beat count from the frame before the last.
  EXPECT_NEAR(flies.phase, 0.9 * (beats - 2 * kFrame), 1e-6);
  float farthest = 0;
  for (int k = 0; k < StationFlies::kCount; ++k) {
    const auto at = flies.fly(k);
    farthest = std::max(farthest, std::hypot(at[0], at[2]));
    ASSERT_LE(std::abs(at[1]), 0.33f) << k;
  }
  EXPECT_GT(farthest, 0.4f);
  EXPECT_LE(farthest, 0.8f);
  const struct {
    double jump, turned;
  } jumps[] = {{4.0, 0}, {-0.5, 0}, {kNaN, 0}, {1.0, 0.9 + 1.6 * 0.5}};
  for (const auto& j : jumps) {
    StationFlies once = flies;
    once.move(once.lastBeat + j.jump, kFrame, 0.5f, 1.0f);
    EXPECT_NEAR(once.phase - flies.phase, j.turned, 1e-9) << j.jump;
  }
  // Starting 0.1 short of 8 pi, one beat adds 0.9 and wraps the phase to 0.8.
  flies.phase = 8 * std::numbers::pi - 0.1;
  flies.move(flies.lastBeat + 1, kFrame, 0.0f, 1.0f);
  EXPECT_NEAR(flies.phase, 0.8, 1e-9) << "wrapped to 0..8 pi";
  // Ten seconds of NaN beats with a zero target bring the speed to nothing and the flies to the
  // centre.
  for (int frame = 0; frame < 600; ++frame) flies.move(kNaN, kFrame, 0.0f, 0.0f);
  EXPECT_LT(flies.speed, 1e-4f);
  const auto gathered = flies.fly(17);
  EXPECT_LT(std::abs(gathered[0]) + std::abs(gathered[1]) + std::abs(gathered[2]), 1e-3f) << "at the centre";
}

TEST(StationMusicTest, TheBlockHoldsTheSignTheGlassesThePumpAndTheFlies) {
  StationGauges gauges;
  gauges.glows = {0, 0.5f, 1, -1, 2};
  gauges.presence = 0.4f;
  gauges.leftGlass = 1;
  StationFlies flies;
  flies.phase = 2;
  flies.speed = 0.5f;
  // At clock 2.0 the pump is still in slot 0, so float 16 carries 4.6. Floats 20 and 21 carry the
  // flies' phase and speed.
  const StationBlock block = stationBlock(0.0f, true, gauges, 2.0, flies);
  struct Case {
    int index;
    float value;
  } cases[] = {{0, 1},    {1, 1},     {4, 0.38f}, {5, 0.69f},          {6, 1},    {7, 0.38f}, {8, 1},
               {11, 0.7f}, {12, 0.92f}, {13, 0.1288f}, {16, 4.6f}, {19, 0.6f}, {20, 2},    {21, 0.5f}};
  for (const Case& c : cases) EXPECT_NEAR(block[c.index], c.value, 1e-5) << "float " << c.index;
  const auto first = flies.fly(0);
  // Floats 24 and 26 hold the first fly's x and z.
  EXPECT_EQ(block[24], first[0]);
  EXPECT_EQ(block[26], first[2]);
  EXPECT_EQ(stationBlock(1.5f, false, gauges, kNaN, flies)[19], 0.0f) << "no pulse from a clock that is no number";
}

}  // namespace
}  // namespace lum::testing
