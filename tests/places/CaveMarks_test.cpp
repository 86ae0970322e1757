// What the music marks on the cave wall, driven by a plain beat clock: the clubs' strikes land on even beats, the
// stencils puff once a beat and end, the walker steps once a beat however many passed, and the horses rear and
// dance on the beats after what set them off.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "places/vol3/cave/CaveDraws.h"
#include "places/vol3/cave/CaveHands.h"
#include "places/vol3/cave/CaveHorses.h"
#include "places/vol3/cave/CaveMarks.h"
#include "places/vol3/cave/CaveWalker.h"

namespace lum {
namespace {

constexpr double kFrame = 1.0 / 60;

// Steady music at `rate` beats a second from clock 0, the wall ready.
CaveMarkFrame steady(double clock, double rate = 2.0) {
  CaveMarkFrame frame;
  frame.clock = clock;
  frame.dt = kFrame;
  frame.beats = clock * rate;
  frame.rate = rate;
  frame.bandLevel = 0.2;
  frame.wallReady = true;
  return frame;
}

TEST(CaveMarks, WithoutKicksTheClubsStrikeOnEvenBeats) {
  CaveMarks marks({});
  std::vector<double> strikes;
  for (int i = 0; i < 60 * 5; ++i) {
    const double before = marks.lastStrike();
    marks.hear(steady(i * kFrame));
    if (marks.lastStrike() != before) {
      strikes.push_back(marks.lastStrike());
      // The swing starts a quarter second before its beat (beats at 2 a second).
      EXPECT_NEAR(marks.strikeStart(0), marks.lastStrike() / 2 - 0.25, 1e-9);
    }
  }
  EXPECT_EQ(marks.kickOffset(), 0.0);
  EXPECT_EQ(strikes, (std::vector<double>{2, 4, 6, 8, 10}));
}

TEST(CaveMarks, ASlowOrMissingBeatLeavesTheClubsAtRest) {
  for (const double rate : {0.0, 0.1}) {
    CaveMarks marks({});
    const CaveClubs resting = marks.clubs();
    for (int i = 0; i < 60 * 30; ++i) marks.hear(steady(i * kFrame, rate));
    EXPECT_LT(marks.lastStrike(), 0) << rate;
    EXPECT_EQ(marks.clubs().tip, resting.tip) << rate;
  }
}

TEST(CaveMarks, AStencilPuffsOnTheNextThreeBeatsAndEndsAfterTheLast) {
  CaveMarks marks({});
  marks.hear(steady(0));
  ASSERT_TRUE(marks.anyStencil());
  EXPECT_EQ(marks.wideCounter(), 1u);
  EXPECT_GE(marks.spray().state[0][3], 0.5f);
  double ended = -1;
  for (int i = 1; i < 60 * 2 && ended < 0; ++i) {
    marks.hear(steady(i * kFrame));
    if (marks.spray().state[0][3] < 0.5f) ended = i * kFrame;
  }
  const auto& puffs = marks.spray().puffs[0];
  // Beats at 2 a second: puffs at the bar's start and on the next three beats.
  EXPECT_EQ(puffs[0], 0.0f);
  EXPECT_NEAR(puffs[1], 0.5, kFrame);
  EXPECT_NEAR(puffs[2], 1.0, kFrame);
  EXPECT_NEAR(puffs[3], 1.5, kFrame);
  EXPECT_NEAR(ended, 1.5 + 0.35, 1.5 * kFrame);
}

// A slot's droplets are drawn only while the slot is active and its latest blown puff is still in the air: a puff
// left out would never reach the wall, a spent one costs only time.
TEST(CaveMarks, ASlotSpraysOnlyWhileItsLatestPuffIsInTheAir) {
  struct Case {
    const char* what;
    float clock;
    float active;
    std::array<float, 4> puffs;
    bool spraying;
  };
  const Case cases[] = {
      {"a puff just blown", 2.0f, 1, {2.0f, -1, -1, -1}, true},
      {"a puff near its end", 2.34f, 1, {2.0f, -1, -1, -1}, true},
      {"a puff spent, the next not yet blown", 2.4f, 1, {2.0f, -1, -1, -1}, false},
      {"the second puff in the air after a spent first", 2.6f, 1, {2.0f, 2.5f, -1, -1}, true},
      {"the fourth puff spent", 4.0f, 1, {2.0f, 2.5f, 3.0f, 3.5f}, false},
      {"a puff still to come", 1.0f, 1, {2.0f, -1, -1, -1}, false},
      {"an ended slot with its puff times kept", 3.6f, 0, {2.0f, 2.5f, 3.0f, 3.5f}, false},
  };
  for (const Case& c : cases) {
    CaveSpray spray;
    spray.head = {c.clock, c.clock, 16.0f / 9, 0};
    spray.state[2] = {0, 1, 0, c.active};
    spray.puffs[2] = c.puffs;
    EXPECT_EQ(caveSlotSpraying(spray, 2), c.spraying) << c.what;
    EXPECT_FALSE(caveSlotSpraying(spray, 1)) << c.what << ": an untouched slot";
  }
}

TEST(CaveMarks, AHandFarFromEveryRememberedOneIsTakenAtOnce) {
  std::uint32_t counter = 17;
  CaveHandPlaces places;
  const CaveHandPlacement first = caveHandPlace(counter, places, 0.5);
  EXPECT_EQ(counter, 18u);
  EXPECT_EQ(places.count, 1u);
  // With nothing remembered, the first candidate scores 1e9 and is the one kept: its weight is 0.5.
  EXPECT_GE(first.y, 1.0);
  EXPECT_LE(first.y, 2.3);
  EXPECT_GE(std::abs(first.x), 1.45);
  for (int i = 0; i < 6; ++i) caveHandPlace(counter, places, 0.5);
  EXPECT_EQ(places.count, 4u);
  EXPECT_EQ(counter, 24u);
}

TEST(CaveMarks, TheSurgeSettingsReplaceOnlyWhatTheyName) {
  using Settings = std::array<double, 4>;
  const struct {
    const char* text;
    Settings settings;
  } cases[] = {
      {nullptr, {3, 0.7, 1.2, 4}},       {"0,0,0,0", {0, 0, 0, 0}}, {"5", {5, 0.7, 1.2, 4}},
      {"1.5,2", {1.5, 2, 1.2, 4}},       {"", {3, 0.7, 1.2, 4}},    {"x,1", {3, 0.7, 1.2, 4}},
  };
  for (const auto& c : cases) {
    const Settings read = caveSurgeSettings(c.text);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(read[i], c.settings[i], 1e-6) << (c.text ? c.text : "unset");
  }
}

TEST(CaveWalker, OnePrintABeatNewestFirstFadingWithAge) {
  CaveWalker walker(0.0, 7);
  walker.step(3.2);
  EXPECT_EQ(walker.count(), 0u);  // the first beat seen only counts
  walker.step(3.9);
  EXPECT_EQ(walker.count(), 0u);
  walker.step(9.1);  // six beats passed: still one step
  EXPECT_EQ(walker.count(), 1u);
  EXPECT_TRUE(walker.print(0).right);  // counter 7 is odd
  const double start = walker.parameter();
  for (int beat = 10; beat < 22; ++beat) walker.step(beat + 0.5);
  EXPECT_EQ(walker.count(), CaveWalker::kPrints);
  EXPECT_GT(walker.parameter(), start);

  CaveFootprints out;
  walker.fill(21.5, out);
  EXPECT_EQ(out.count[0], 12.0f);
  // Newest: half a beat in, fully shown; from age 7 on it fades; age 11 nearly gone.
  EXPECT_NEAR(std::abs(out.prints[0][3]), 1.0, 1e-6);
  EXPECT_NEAR(std::abs(out.prints[6][3]), 1.0, 1e-6);
  EXPECT_NEAR(std::abs(out.prints[7][3]), 0.9, 1e-6);
  EXPECT_NEAR(std::abs(out.prints[11][3]), 0.1, 1e-6);
  // Feet alternate: the sign of the alpha says which.
  EXPECT_NE(std::signbit(out.prints[0][3]), std::signbit(out.prints[1][3]));
  for (const auto& print : out.prints) {
    EXPECT_GE(print[0], out.box[0]);
    EXPECT_LE(print[1], out.box[3]);
  }
}

HorseFrame horseFrame(double beats, double loud = 1, bool accent = false) {
  HorseFrame frame;
  frame.beats = beats;
  frame.dt = kFrame;
  frame.halfWidth = 1.95 * 16.0 / 9.0;
  frame.loudRatio = loud;
  frame.accentNow = accent;
  return frame;
}

TEST(CaveHorses, AHorseRearsOverTheBeatAfterAnAccent) {
  CaveHorse horse;
  horse.start(0, 1, 1.55, 1);
  double beats = 0.2;
  horse.step(horseFrame(beats));
  horse.step(horseFrame(beats += 0.05, 1.6, true));
  EXPECT_LT(horse.rearTime, 0);  // waits for the beat
  while (beats < 0.95) horse.step(horseFrame(beats += 0.05));
  EXPECT_LT(horse.rearTime, 0);
  double highest = 0;
  while (beats < 2.2) {
    horse.step(horseFrame(beats += 0.05));
    highest = std::max(highest, horse.rearLift);
  }
  EXPECT_GT(highest, 0.99);
  EXPECT_EQ(horse.rearLift, 0);
  EXPECT_LT(horse.rearTime, 0);
  EXPECT_GT(horse.x, 0);  // it walks the way it faces
}

TEST(CaveHorses, ThePairWalksInDancesFourBeatsAndLeaves) {
  std::array<CaveHorse, 2> horses;
  CaveHorsePair pair;
  const HorseFrame wide = horseFrame(0);
  ASSERT_FALSE(CaveHorsePair::tooNarrow(wide.halfWidth));
  EXPECT_TRUE(CaveHorsePair::tooNarrow(1.95 * 0.85));
  pair.start(horses, wide.halfWidth);
  double beats = 0, danceStart = -1, highestLevel = 0, levelAtPeak = -1;
  for (int i = 0; i < 60 * 60 && pair.state != CaveHorsePair::State::idle; ++i) {
    beats += 0.03;
    pair.step(horses, horseFrame(beats));
    if (pair.state == CaveHorsePair::State::dancing && danceStart < 0) danceStart = beats;
    if (pair.level > highestLevel) {
      highestLevel = pair.level;
      levelAtPeak = pair.danceBeats;
    }
  }
  EXPECT_EQ(pair.state, CaveHorsePair::State::idle);
  EXPECT_GT(danceStart, 0);
  EXPECT_NEAR(highestLevel, 1.0, 0.01);
  EXPECT_NEAR(levelAtPeak, 0.6, 0.05);
  EXPECT_FALSE(horses[0].active);
  EXPECT_FALSE(horses[1].active);
}

TEST(CaveHorses, AHorseIsAtMostNinetySixStrokesMassFirst) {
  CaveHorse horse;
  horse.start(0.5, -1, 1.55, 1);
  horse.step(horseFrame(0.3));
  std::array<HorseStroke, 120> strokes{};
  const int made = caveHorseStrokes(horse.pose(), strokes.data(), 120);
  EXPECT_GT(made, 40);
  EXPECT_LE(made, 96);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(strokes[static_cast<std::size_t>(i)].look[2], 1.0f) << i;
  for (int i = 4; i < made; ++i) EXPECT_EQ(strokes[static_cast<std::size_t>(i)].look[2], 0.0f) << i;
  EXPECT_EQ(caveHorseStrokes(horse.pose(), strokes.data(), 10), 10);
  EXPECT_EQ(caveHorseStrokes(horse.pose(), strokes.data(), 0), 0);
  // Facing left, the head (the last mass stroke) is left of the body's mass.
  EXPECT_LT(strokes[3].segment[0], strokes[0].segment[0]);
}

}  // namespace
}  // namespace lum
