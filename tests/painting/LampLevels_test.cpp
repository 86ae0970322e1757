// How the music weighs a painting's lamp groups: where each group's weight settles with music and in silence,
// how fast it may get there, the power shared among groups, the room's lights, and the moving things' phases.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "painting/Framing.h"
#include "painting/LampLevels.h"
#include "painting/PaintingRows.h"

namespace lum::testing {
namespace {

// One frame at 60 frames a second. Every Fixture step uses it, so a frame count reads as seconds
// times 60.
constexpr double kFrame = 1.0 / 60.0;
// The three flags say whether the stirred thing, the turning thing and the painted thing may move,
// in that order, as the cases with one flag false show.
constexpr LampLevels::MayMove kAllMove{true, true, true};

// All 192 bands at the same level; a level of 0 is silence.
std::array<float, 192> steady(float level) {
  std::array<float, 192> bands{};
  bands.fill(level);
  return bands;
}

// Music only in the bands of one division of `turns`.
std::array<float, 192> inDivision(int turn, int turns, float level) {
  // Band i falls in division i × turns / 192, rounded down. With 7 divisions, division 2 is bands
  // 55 to 82.
  std::array<float, 192> bands{};
  for (std::size_t i = 0; i < bands.size(); ++i) {
    if (static_cast<int>(i) * turns / 192 == turn) bands[i] = level;
  }
  return bands;
}

// Music only in the low third.
std::array<float, 192> lowOnly(float level) {
  // Bands 0 to 63, the first 64 of 192.
  std::array<float, 192> bands{};
  for (std::size_t i = 0; i < 64; ++i) bands[i] = level;
  return bands;
}

// One LampLevels lives across run calls, so weights, peaks and held levels carry from one run to
// the next; the framing stays default.
struct Fixture {
  LampLevels levels;
  Framing framing;
  void run(const FramingRow* row, const std::array<float, 192>& bands, int frames,
           const LampLevels::MayMove& mayMove = kAllMove) {
    for (int i = 0; i < frames; ++i) levels.step(row, bands, kFrame, mayMove, framing);
  }
};

// A fixed box for the moving hooks; the boxless case clears hook 0's box to show that a hook needs
// one to stir.
ScreenBox someBox(const Framing&, float, float) { return {1, 0, 0, 1, 1}; }
// A constant driver, so the group it drives settles at 0.25.
float quarterLight(const Framing&, float) { return 0.25f; }

TEST(LampLevels, EachGroupSettlesAtItsWeightWithSteadyMusicAndInSilence) {
  struct Case {
    const char* painting;
    std::size_t group;
    float music;  // every band's level; 0 is silence
    float weight;
  };
  const Case cases[] = {
      {"spanishlace", 0, 0.4f, 2.35f},    // follows the held loudness
      {"spanishlace", 0, 0.0f, 1.8f},     // its silent weight
      {"spanishlace", 1, 0.4f, 3.0f},     // the same weight loud and quiet
      {"spanishlace", 2, 0.4f, 2.35f},    // follows the high third, smoothed
      {"spanishlace", 2, 0.0f, 1.8f},
      {"delftroom", 0, 0.4f, 0.97f},      // a little dimmer with music
      {"delftroom", 5, 0.4f, 1.05f},
      {"delftroom", 7, 0.0f, 0.0f},       // dark in silence
      {"copperkitchen", 0, 0.4f, 1.45f},  // the low third, held
      {"copperkitchen", 1, 0.4f, 1.0f},   // a plain group
      {"nightoffice", 8, 0.4f, 1.0f},     // a plain group after the divisions
      {"nightoffice", 3, 0.0f, 0.0f},     // a division is dark in silence
  };
  for (const Case& c : cases) {
    Fixture f;
    // Thirty seconds of frames let each weight settle to within 0.01 of its target.
    f.run(framingRowByName(c.painting), steady(c.music), 60 * 30);
    EXPECT_NEAR(f.levels.weights[c.group], c.weight, 0.01f) << c.painting << " group " << c.group << " at "
                                                              << c.music;
  }
}

TEST(LampLevels, WeightsMoveAtTheRowsRateAfterTheFirstFrame) {
  // delftroom's gain of 0.25 lets a weight rise 0.6 x 0.25 / 60 = 0.0025 a frame and fall a quarter of that.
  const FramingRow* delft = framingRowByName("delftroom");
  Fixture f;
  // One silent frame first, so every weight starts at its silent value.
  f.run(delft, steady(0), 1);
  EXPECT_FLOAT_EQ(f.levels.weights[7], 0.0f) << "the first frame sets the silent weight straight";
  float most = 0, leastFall = 0;
  // Over 300 frames of music the largest one-frame rise and fall across all 16 groups are kept.
  // The fall starts at 0, so a run with no fall still passes.
  for (int frame = 0; frame < 300; ++frame) {
    const std::array<float, 16> before = f.levels.weights;
    f.run(delft, steady(0.5f), 1);
    for (std::size_t g = 0; g < 16; ++g) {
      const float moved = f.levels.weights[g] - before[g];
      most = std::max(most, moved);
      leastFall = std::min(leastFall, moved);
    }
  }
  EXPECT_NEAR(most, 0.0025f, 1e-5f);
  EXPECT_GE(leastFall, -0.000625f - 1e-6f);
  // Group 7 starts at 0 and is still rising after 300 frames, so it took the full 0.0025 on every
  // frame.
  EXPECT_NEAR(f.levels.weights[7], 300 * 0.0025f, 1e-3f) << "the group dark in silence rises at the full rate";
}

TEST(LampLevels, BandDivisionsLightOnlyTheirOwnGroup) {
  const FramingRow* office = framingRowByName("nightoffice");
  Fixture f;
  // Two seconds of music in division 2 of 7 only.
  f.run(office, inDivision(2, 7, 0.5f), 120);
  for (std::size_t g = 0; g < 7; ++g) {
    EXPECT_NEAR(f.levels.weights[g], g == 2 ? 1.0f : 0.0f, 0.01f) << "division " << g;
  }
}

TEST(LampLevels, AQuietDivisionIsMeasuredAgainstItsShareOfTheLoudest) {
  FramingRow row;
  row.groupCount = 2;
  for (std::uint8_t g = 0; g < 2; ++g) {
    LampGroupStyle& s = row.groups[g];
    // Group g hears half g of the bands, and its loudest share of 0.5 sets what its quiet half is
    // measured against.
    s.kind = 5, s.a = 0, s.b = 1, s.c = 0, s.turn = g, s.turns = 2, s.loudestShare = 0.5f;
  }
  std::array<float, 192> bands{};
  // Bands 0 to 95 at 0.6, the rest at a tenth of that.
  for (std::size_t i = 0; i < 192; ++i) bands[i] = i < 96 ? 0.6f : 0.06f;
  Fixture f;
  f.run(&row, bands, 60 * 20);
  EXPECT_NEAR(f.levels.weights[0], 1.0f, 0.01f);
  EXPECT_NEAR(f.levels.weights[1], 0.2f, 0.01f) << "0.06 against half the loudest peak of 0.6";
}

TEST(LampLevels, GroupsSharingPowerKeepTheTotalLightSteady) {
  FramingRow row;
  row.groupCount = 2;
  for (std::size_t g = 0; g < 2; ++g) {
    LampGroupStyle& s = row.groups[g];
    s.kind = g == 0 ? 2 : 4;  // the low and the high third
    // With share = 1 both groups draw on one pool; the first silent frame sets the total it keeps,
    // 2.
    s.a = 1, s.b = 3, s.c = 1, s.share = 1;
  }
  Fixture f;
  f.run(&row, steady(0), 1);
  const float total = f.levels.weights[0] + f.levels.weights[1];
  ASSERT_NEAR(total, 2.0f, 1e-6f);
  for (int frame = 0; frame < 60 * 20; ++frame) {
    f.run(&row, lowOnly(0.5f), 1);
    // The sum is checked on every frame, not only at the end, so it must hold while the weights
    // are still moving toward their targets.
    ASSERT_NEAR(f.levels.weights[0] + f.levels.weights[1], total, 1e-4f) << "frame " << frame;
  }
  // Targets 3 and 1 are scaled by 2 / 4 so that the pair gives the light it gave in silence.
  EXPECT_NEAR(f.levels.weights[0], 1.5f, 0.01f);
  EXPECT_NEAR(f.levels.weights[1], 0.5f, 0.01f);
}

TEST(LampLevels, ARoomLightGoesDarkWithTheLightsOffAndBackOn) {
  FramingRow row;
  row.groupCount = 2;
  // Only group 0 follows the room's lights.
  row.groups[0].switchable = 1;
  Fixture f;
  f.levels.lightsOn = true;
  // With the lights on, ten frames leave it at 1.
  f.run(&row, steady(0.4f), 10);
  EXPECT_FLOAT_EQ(f.levels.weights[0], 1.0f);
  f.levels.lightsOn = false;
  f.run(&row, steady(0.4f), 1);
  EXPECT_NEAR(f.levels.weights[0], 1.0f - 0.15f / 60.0f, 1e-5f) << "it dims at the falling rate";
  // At 0.15 a second it falls from 1 to 0 in under seven of these thirty seconds.
  f.run(&row, steady(0.4f), 60 * 30);
  EXPECT_FLOAT_EQ(f.levels.weights[0], 0.0f);
  EXPECT_FLOAT_EQ(f.levels.weights[1], 1.0f) << "a group that is no room light stays";
  f.levels.lightsOn = true;
  // Two seconds bring it back to 1, so it rises faster than it fell.
  f.run(&row, steady(0.4f), 120);
  EXPECT_FLOAT_EQ(f.levels.weights[0], 1.0f);
}

TEST(LampLevels, AStepThatIsNoTimeChangesNothing) {
  const FramingRow* lace = framingRowByName("spanishlace");
  // Zero, negative, NaN and infinite steps. The louder music of 0.9 would change the state if any
  // of these steps were taken.
  for (const double dt : {0.0, -kFrame, std::nan(""), static_cast<double>(INFINITY)}) {
    Fixture f;
    // Thirty frames first, so the state holds values that a taken step could change.
    f.run(lace, steady(0.4f), 30);
    const LampLevels before = f.levels;
    f.levels.step(lace, steady(0.9f), dt, kAllMove, f.framing);
    EXPECT_EQ(f.levels.weights, before.weights) << dt;
    EXPECT_EQ(f.levels.peaks, before.peaks) << dt;
    EXPECT_EQ(f.levels.smoothed, before.smoothed) << dt;
    EXPECT_EQ(f.levels.held, before.held) << dt;
  }
}

TEST(LampLevels, WithoutAFramingRowEveryGroupKeepsItsWeight) {
  Fixture f;
  // With no row, each weight stays at 1 and heard still becomes true.
  f.run(nullptr, steady(0.8f), 30);
  for (float w : f.levels.weights) EXPECT_FLOAT_EQ(w, 1.0f);
  EXPECT_TRUE(f.levels.heard);
}

TEST(LampLevels, APaintingsPlainGroupsBreatheWithTheMusicAndItsStyledGroupsKeepTheirStyle) {
  // breathingRow keeps spanishlace's style for group 0, whose b of 2.35 matches the weight that
  // group settles at in music.
  const FramingRow lace = breathingRow(framingRowByName("spanishlace"), 4);
  EXPECT_EQ(lace.groupCount, 4);
  EXPECT_FLOAT_EQ(lace.groups[0].b, 2.35f) << "a styled group";
  const FramingRow none = breathingRow(nullptr, 4);
  for (const FramingRow* row : {&lace, &none}) {
    Fixture music, silence;
    music.run(row, steady(0.4f), 60 * 10);
    silence.run(row, steady(0), 60 * 10);
    // Group 3, the last of the 4, plays the free lamps: 1.25 in music and 1 in silence, with a row
    // or without one.
    EXPECT_NEAR(music.levels.weights[3], 1.25f, 0.01f) << "the free lamps, loud";
    EXPECT_NEAR(silence.levels.weights[3], 1.0f, 0.01f) << "and quiet";
    EXPECT_FLOAT_EQ(music.levels.weights[4], 1.0f) << "a group the painting does not have";
  }
}

// A row whose hooks move things: a stirred thing (kind 1), a turning one and a painted one.
FramingRow movingRow() {
  FramingRow row;
  row.groupCount = 2;
  // All three hooks are kind 1 with a box; hook 1 adds smoothstep and hook 2 a fragment, and the
  // tests treat them as the turning thing and the painted thing.
  row.hooks[0].thing = 3, row.hooks[0].kind = 1, row.hooks[0].box = someBox;
  row.hooks[1].thing = 4, row.hooks[1].kind = 1, row.hooks[1].box = someBox, row.hooks[1].smoothstep = 1;
  row.hooks[2].thing = 5, row.hooks[2].kind = 1, row.hooks[2].box = someBox, row.hooks[2].fragment = "painted";
  return row;
}

TEST(LampLevels, AMovingThingStirsWithARiseAndStillsInSteadyMusic) {
  const FramingRow row = movingRow();
  Fixture f;
  f.run(&row, steady(0), 60);
  // Six frames of music after a second of silence make a rise.
  f.run(&row, steady(0.6f), 6);
  EXPECT_GT(f.levels.stir, 0.3f) << "music after silence stirs it";
  f.run(&row, steady(0.6f), 60 * 10);
  EXPECT_LT(f.levels.stir, 0.01f) << "steady music does not";
  Fixture still;
  still.run(&row, steady(0), 60);
  // With the first flag false, stir stays at exactly 0.
  still.run(&row, steady(0.6f), 6, {false, true, true});
  EXPECT_EQ(still.levels.stir, 0.0f) << "a thing that may not move";
  FramingRow boxless = row;
  boxless.hooks[0].box = nullptr;
  Fixture unusable;
  unusable.run(&boxless, steady(0), 60);
  unusable.run(&boxless, steady(0.6f), 6);
  EXPECT_EQ(unusable.levels.stir, 0.0f) << "a hook without its box";
}

TEST(LampLevels, TheSecondThingTurnsOnceInOnePointSixSecondsWhenARiseBeatsItsThreshold) {
  const FramingRow row = movingRow();
  Fixture f;
  // Music that stops and starts every second: each start is a rise of 1, which beats the threshold once it has
  // sunk from 1.6 to 1 (after 9.6 seconds of music).
  int turnedAt = -1;
  for (int frame = 0; frame < 60 * 30 && turnedAt < 0; ++frame) {
    // (frame / 60) % 2 switches the music on and off each second, starting with music.
    f.run(&row, steady((frame / 60) % 2 == 0 ? 0.6f : 0.0f), 1);
    if (f.levels.stir2 > 0) turnedAt = frame;
  }
  // 540 frames is nine seconds.
  ASSERT_GE(turnedAt, 60 * 9) << "not before the threshold sank";
  EXPECT_FLOAT_EQ(f.levels.turnThreshold, 1.6f) << "a turn lifts the threshold again";
  int frames = 1;
  // Frames are counted from the turn until stir2 falls back to 0, capped at 200; 96 frames is 1.6
  // seconds at 60 a second.
  while (f.levels.stir2 > 0 && frames < 200) {
    f.run(&row, steady(0.6f), 1);
    ++frames;
  }
  EXPECT_NEAR(frames, 96, 1) << "a turn takes 1.6 seconds";
}

TEST(LampLevels, ThePaintedThingGoesRoundOnceIn45SecondsAtFullLevel) {
  const FramingRow row = movingRow();
  Fixture f;
  f.run(&row, steady(0.6f), 60 * 15);  // the smoothed level is 1 by now
  // roundTurn stays in 0..1, so the check adds 1 and takes fmod to read 0.2 even if the turn
  // wrapped past 1.
  const float from = f.levels.roundTurn;
  f.run(&row, steady(0.6f), 60 * 9);
  EXPECT_NEAR(std::fmod(f.levels.roundTurn - from + 1.0f, 1.0f), 9.0f / 45.0f, 0.002f);
  // A second with the painted flag false resets roundTurn to 0.
  f.run(&row, steady(0), 60, {true, true, false});
  EXPECT_EQ(f.levels.roundTurn, 0.0f) << "a painted thing that may not move";
}

TEST(LampLevels, ThingsThatFollowALiveValueTakeItOnlyWhileTheyAndTheRowMayMove) {
  FramingRow row = movingRow();
  // stir2 follows value 5 and the painted thing's turn follows value 7.
  row.hooks[1].valueIndex = 5, row.hooks[2].valueIndex = 7;
  struct Case {
    const char* what;
    std::uint32_t count;
    bool rowOn;
    LampLevels::MayMove mayMove;
    float stir2, turn;
  };
  const Case cases[] = {
      {"both taken", 13, true, {true, true, true}, 1.0f, 0.25f},
      {"the row is off", 13, false, {true, true, true}, 0.0f, 0.0f},
      {"the second thing may not move", 13, true, {true, false, true}, 0.0f, 0.25f},
      {"the painted thing may not move", 13, true, {true, true, false}, 1.0f, 0.0f},
      {"beyond the row's values", 6, true, {true, true, true}, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    LampLevels levels;
    // Both start at 0.5, so a result of 0 shows that it was written and not kept.
    levels.stir2 = levels.roundTurn = 0.5f;
    std::array<float, 64> values{};
    // Value 5 is 3 and is clamped to 1. With a count of 6, value 7 lies beyond the row, so the
    // turn drops to 0 while value 5 is still taken.
    values[5] = 3.0f, values[7] = 0.25f;
    levels.takeRowValues(row, {&values, c.count, c.rowOn}, c.mayMove);
    EXPECT_FLOAT_EQ(levels.stir2, c.stir2) << c.what << ": clamped to 0..1";
    EXPECT_FLOAT_EQ(levels.roundTurn, c.turn) << c.what;
    EXPECT_EQ(values[5] == 0, c.stir2 == 0) << c.what << ": a value that cannot move its thing is held at 0";
    EXPECT_EQ(values[7] == 0, c.turn == 0) << c.what;
  }
  LampLevels alone;
  alone.stir2 = 0.5f;
  // Row values with no array set stir2 to 0.
  alone.takeRowValues(row, {}, {true, true, true});
  EXPECT_EQ(alone.stir2, 0.0f) << "without a first row";
}

TEST(LampLevels, ThePaintedThingTakesItsTurnClampedAndItsFurtherValuesFromTheFirstRow) {
  struct Case {
    const char* what;
    std::int32_t turn, told, pair;
    std::uint32_t count;
    bool rowOn;
    float roundTurn, phase, pairA, pairB;
  };
  // Values 0..3 of the row: 1.7, 5.5, 0.25, NaN; 20 and 21: 3, 4.
  const Case cases[] = {
      {"all four taken, the turn clamped", 0, 2, 20, 22, true, 1.0f, 0.25f, 3.0f, 4.0f},
      {"no further values named", 0, -1, -1, 22, true, 1.0f, 0.0f, 0.0f, 0.0f},
      {"a value that is not finite", 1, 3, 20, 22, true, 1.0f, 0.0f, 3.0f, 4.0f},
      {"the pair's second beyond the row", 0, 1, 20, 21, true, 1.0f, 5.5f, 3.0f, 0.0f},
      {"the row is off", 0, 2, 20, 22, false, 0.0f, 0.0f, 0.0f, 0.0f},
      {"the turn beyond the row", 21, 2, 20, 21, true, 0.0f, 0.0f, 0.0f, 0.0f},
      {"the turn past the values kept", 64, 2, 20, 22, true, 0.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    FramingRow row = movingRow();
    // turn names the value for roundTurn, told the one for paintedPhase, and pair the first of two
    // for paintedPair. As turns, 1.7 and 5.5 are clamped to 1, but 5.5 is taken whole as a phase.
    // A NaN phase gives 0. A pair whose second index is past the count zeroes only that entry.
    // When the turn itself is off or out of range, phase and pair are zeroed too.
    row.hooks[2].valueIndex = c.turn, row.hooks[2].phaseSource = c.told, row.hooks[2].pairIndex = c.pair;
    LampLevels levels;
    // 9 is nothing the values give, so every 0 or taken value shows that it was written.
    levels.paintedPhase = 9, levels.paintedPair = {9, 9};
    std::array<float, 64> values{};
    values[0] = 1.7f, values[1] = 5.5f, values[2] = 0.25f, values[3] = std::numeric_limits<float>::quiet_NaN();
    values[20] = 3, values[21] = 4;
    levels.takeRowValues(row, {&values, c.count, c.rowOn}, {true, true, true});
    EXPECT_FLOAT_EQ(levels.roundTurn, c.roundTurn) << c.what;
    EXPECT_FLOAT_EQ(levels.paintedPhase, c.phase) << c.what;
    EXPECT_FLOAT_EQ(levels.paintedPair[0], c.pairA) << c.what;
    EXPECT_FLOAT_EQ(levels.paintedPair[1], c.pairB) << c.what;
  }
  FramingRow older = movingRow();
  LampLevels untouched;
  untouched.paintedPhase = 9;
  std::array<float, 64> values{};
  // Hook 2 keeps movingRow's settings, and none of them name a value.
  untouched.takeRowValues(older, {&values, 22, true}, {true, true, true});
  EXPECT_EQ(untouched.paintedPhase, 9.0f) << "a hook that follows no value leaves them to its turn alone";
}

TEST(LampLevels, AGroupDriverDimsItsGroupWhileThePaintedThingMoves) {
  FramingRow row = movingRow();
  // Group 1 is handed to quarterLight.
  row.drivenGroup = 1;
  row.groupDriver = quarterLight;
  Fixture f;
  f.run(&row, steady(0.4f), 60 * 10);
  EXPECT_NEAR(f.levels.weights[1], 0.25f, 0.001f);
  EXPECT_NEAR(f.levels.weights[0], 1.0f, 0.001f);
  Fixture still;
  // With the painted flag false, group 1 keeps its undriven weight of 1.
  still.run(&row, steady(0.4f), 60 * 10, {true, true, false});
  EXPECT_NEAR(still.levels.weights[1], 1.0f, 0.001f) << "not while the painted thing may not move";
}

}  // namespace
}  // namespace lum::testing
