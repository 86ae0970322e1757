/*
 * Tests three note helpers that take NaN for an unvoiced frame. NoteGuard folds octave-like jumps,
 * holds far jumps until they are confirmed and keeps a note across short silences. NoteSmoother
 * smooths exponentially and restarts after silence. NoteSeries stores timed notes and answers
 * queries between and around them.
 */
#include "hearing/MelodyNotes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float unvoiced = std::numeric_limits<float>::quiet_NaN();

// Five equal steps fill the guard's history with one note.
lum::NoteGuard settledOn(float note, int frames = 5) {
  lum::NoteGuard guard;
  for (int i = 0; i < frames; ++i) guard.step(note);
  return guard;
}

TEST(NoteGuard, FoldsOctaveLikeJumpsBack) {
  struct Case {
    float note, expected;
  };
  // Each case is stepped once after settling on 60: 72 and 73.4 come back an octave, 84.5 and 35
  // two octaves, and 79 lands on 60.
  for (const Case c : {Case{72.0f, 60.0f}, Case{73.4f, 61.4f}, Case{48.6f, 60.6f}, Case{79.0f, 60.0f},
                       Case{84.5f, 60.5f}, Case{35.0f, 59.0f}}) {
    lum::NoteGuard guard = settledOn(60);
    EXPECT_FLOAT_EQ(guard.step(c.note), c.expected) << c.note;
  }
}

TEST(NoteGuard, HoldsAFarJumpUntilItsFifthFrame) {
  lum::NoteGuard guard = settledOn(60);
  // Eight semitones away counts as far: the guard answers 60 for four frames and takes 68.2 on the
  // fifth.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(guard.step(68.0f + 0.1f * float(i)), 60.0f) << i;
  EXPECT_FLOAT_EQ(guard.step(68.2f), 68.2f);
  // The history restarted from the new note: a small step is taken at once.
  EXPECT_FLOAT_EQ(guard.step(69.0f), 69.0f);
}

TEST(NoteGuard, AFarJumpThatMovesStartsItsCountAgain) {
  lum::NoteGuard guard = settledOn(60);
  for (int i = 0; i < 3; ++i) guard.step(68.0f);
  // Three frames at 68 did not confirm it, and 70 needs its own five.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(guard.step(70.0f), 60.0f) << i;
  EXPECT_EQ(guard.step(70.0f), 70.0f);
}

TEST(NoteGuard, UnvoicedFramesInBetweenDoNotInterruptAConfirmation) {
  lum::NoteGuard guard = settledOn(60);
  guard.step(68.0f);
  guard.step(unvoiced);
  guard.step(68.0f);
  guard.step(68.0f);
  guard.step(unvoiced);
  // Unvoiced frames neither count nor reset, so the fifth voiced 68 is taken.
  guard.step(68.0f);
  EXPECT_EQ(guard.step(68.0f), 68.0f);
}

TEST(NoteGuard, KeepsTheLastNoteForEightUnvoicedFrames) {
  lum::NoteGuard guard = settledOn(64);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(guard.step(unvoiced), 64.0f) << i;
  EXPECT_TRUE(std::isnan(guard.step(unvoiced)));
  // The history is gone: any note is taken.
  EXPECT_EQ(guard.step(40.0f), 40.0f);
}

TEST(NoteSmoother, SmoothsAndRestartsAfterUnvoiced) {
  lum::NoteSmoother smoother;
  EXPECT_EQ(smoother.step(60), 60);
  // A 16 ms step against a 0.12 s time constant gives alpha ≈ 0.125, so the step from 60 toward 70
  // lands near 61.25.
  const float alpha = float(1 - std::exp(-0.016 / 0.12));
  EXPECT_FLOAT_EQ(smoother.step(70), 60 + 10 * alpha);
  EXPECT_TRUE(std::isnan(smoother.step(unvoiced)));
  EXPECT_EQ(smoother.step(50), 50);
}

TEST(NoteSeries, AnswersBetweenAndAroundItsPoints) {
  lum::NoteSeries series;
  series.push(1.000, 60);
  series.push(1.016, 62);
  series.push(1.016, 70);  // not newer: ignored
  series.push(1.032, unvoiced);
  series.push(1.048, 64);
  struct Case {
    double x;
    bool found;
    float value;
  };
  // Within 16 ms before the first point a query answers it (0.985 does, 0.983 does not), and
  // between two voiced points it interpolates. Next to an unvoiced point the nearer one decides,
  // with the midpoint 1.024 still 62. Past the last point the last value holds.
  for (const Case c : {Case{0.983, false, 0}, Case{0.985, true, 60}, Case{1.008, true, 61}, Case{1.020, true, 62},
                       Case{1.028, false, 0}, Case{1.024, true, 62}, Case{1.045, true, 64}, Case{9.0, true, 64}}) {
    const lum::NoteSeries::Found got = series.query(c.x);
    EXPECT_EQ(got.found, c.found) << c.x;
    EXPECT_NEAR(got.value, c.value, 1e-4) << c.x;
  }
}

TEST(NoteSeries, NeverSpansMoreThanFourSeconds) {
  lum::NoteSeries series;
  for (int i = 0; i < 1000; ++i) series.push(i * 0.016, 60);
  // 1,000 points 16 ms apart are trimmed to 251, which spans 250 steps, or exactly 4 s.
  EXPECT_EQ(series.size(), 251u);  // 4 s at 16 ms, both ends kept
  EXPECT_FALSE(series.query(999 * 0.016 - 4.1).found);
}

}  // namespace
