// The beat follower fed a steady clock frame by frame: where it fires, how it folds tempos onto its grid, how it
// moves its lines onto the strongest beat, and what it does without a tempo, across a lock and after a stall.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol7/BeatFollower.h"

namespace lum {
namespace {

constexpr double kFrame = 1.0 / 60;

// The beat clock at a steady tempo, stepped a frame at a time; answers the beat positions of each firing.
struct SteadyClock {
  double bpm = 120;
  double seconds = 0;
  BeatFollower follower;

  bool step(double dt, double lead, double strength = 0) {
    seconds += dt;
    BeatInput input;
    input.beats = seconds * bpm / 60;
    input.rate = bpm / 60;
    input.strength = strength;
    input.dt = dt;
    return follower.step(input, lead);
  }
};

TEST(BeatFollower, FiresOncePerBeatWithinHalfAFrameBeforeOrOneFrameAfter) {
  SteadyClock clock;
  std::vector<double> fired;
  for (int frame = 0; frame < 600; ++frame) {
    if (clock.step(kFrame, 0)) fired.push_back(clock.seconds * 2);
  }
  ASSERT_GE(fired.size(), 19u);
  for (std::size_t i = 0; i < fired.size(); ++i) {
    const double line = std::round(fired[i]);
    // In beats: half a frame is 1/60 of a beat at 120 a minute, a whole frame 1/30.
    EXPECT_GE(fired[i] - line, -1.0 / 60 - 1e-9) << i;
    EXPECT_LE(fired[i] - line, 1.0 / 30 + 1e-9) << i;
    if (i > 0) {
      EXPECT_EQ(line - std::round(fired[i - 1]), 1) << "each line fires once, none is skipped: " << i;
    }
  }
}

TEST(BeatFollower, ALeadFiresAheadOfTheLine) {
  SteadyClock clock;
  int firings = 0;
  // Due once the line is at most the lead plus half a frame away, in beats at two beats a second.
  const double due = 2 * (0.066 + kFrame / 2);
  for (int frame = 0; frame < 300; ++frame) {
    if (!clock.step(kFrame, 0.066) || clock.seconds < 0.5) continue;
    ++firings;
    const double beats = clock.seconds * 2;
    const double ahead = std::ceil(beats) - beats;
    EXPECT_GT(ahead, due - 2 * kFrame - 1e-9) << beats;
    EXPECT_LE(ahead, due + 1e-9) << beats;
  }
  EXPECT_GE(firings, 8);
}

TEST(BeatFollower, TempoIsFoldedTowardOneHundredAndTwentyLinesAMinute) {
  struct Case {
    double bpm;
    std::int32_t octave;
  };
  const Case cases[] = {{120, 0}, {150, 0}, {200, -1}, {240, -1}, {60, 1}, {40, 2}, {480, -2}, {90, 0}};
  for (const Case& c : cases) {
    BeatGrid grid;
    const GridReading reading = grid.advance(10.25, c.bpm / 60, 0);
    EXPECT_EQ(reading.octave, c.octave) << c.bpm;
    EXPECT_NEAR(reading.rate, c.bpm / 60 * std::exp2(c.octave), 1e-9) << c.bpm;
  }
}

TEST(BeatFollower, ARisingTempoRefoldsOnlyPastItsMarginAndOnAWholeBeatLine) {
  BeatGrid grid;
  double beats = 0;
  const auto play = [&](double bpm, double seconds) {
    GridReading reading;
    for (double t = 0; t < seconds; t += kFrame) {
      beats += bpm / 60 * kFrame;
      reading = grid.advance(beats, bpm / 60, 0);
    }
    return reading;
  };
  EXPECT_EQ(play(100, 3).octave, 0);
  EXPECT_EQ(play(170, 3).octave, 0);
  EXPECT_EQ(play(175, 3).octave, 0);
  EXPECT_EQ(play(180, 3).octave, -1);
  EXPECT_NEAR(grid.nextLineAt - grid.lineAt, 2, 1e-9);
  EXPECT_NEAR(grid.lineAt, std::round(grid.lineAt), 1e-9);
}

TEST(BeatFollower, LinesMoveOntoTheBeatThatIsSteadilyStrongest) {
  // 240 a minute: a line every two beats, lines on even beats; the music is strong on the odd beats.
  SteadyClock clock;
  clock.bpm = 240;
  double lineBeat = -1;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    const double beats = (clock.seconds + kFrame) * 4;
    const bool oddBeat = static_cast<long>(std::round(beats)) % 2 != 0;
    const double strength = std::fabs(beats - std::round(beats)) < 0.1 && oddBeat ? 2.0 : 0.2;
    if (clock.step(kFrame, 0, strength)) lineBeat = std::round(clock.seconds * 4);
  }
  EXPECT_EQ(clock.follower.grid.octave, -1);
  ASSERT_GE(lineBeat, 0);
  EXPECT_EQ(static_cast<long>(lineBeat) % 2, 1) << "lines now fall on the formerly second beat";
  EXPECT_NEAR(std::fmod(clock.follower.grid.lineAt, 2), 1, 1e-9);
}

TEST(BeatFollower, WithoutATempoAKickFiresAtMostEveryFourTenthsOfASecond) {
  BeatFollower follower;
  std::vector<int> fired;
  for (int frame = 0; frame < 120; ++frame) {
    BeatInput input;
    input.dt = kFrame;
    input.fallbackEvent = frame % 6 == 0;  // a kick every tenth of a second
    if (follower.step(input, 0)) fired.push_back(frame);
  }
  ASSERT_GE(fired.size(), 4u);
  // The first kick 0.4 s after a firing (24 frames) fires, or the one after it should the sum of the frames
  // fall a hair short.
  for (std::size_t i = 1; i < fired.size(); ++i) {
    EXPECT_TRUE(fired[i] - fired[i - 1] == 24 || fired[i] - fired[i - 1] == 30) << fired[i] - fired[i - 1];
  }
  EXPECT_FALSE(follower.gridLive);
}

TEST(BeatFollower, TheTrackersLockComingAndGoingRestartsTheGrid) {
  BeatFollower follower;
  double seconds = 0;
  std::vector<double> firedAt;
  const auto frame = [&](bool locked) {
    seconds += kFrame;
    BeatInput input;
    input.beats = seconds * 2;
    input.trackerBeats = seconds * 2 + 0.3;  // the tracker hears the beat 0.3 beat earlier than the clock
    input.trackerLocked = locked;
    input.rate = 2;
    input.dt = kFrame;
    if (follower.step(input, 0)) firedAt.push_back(seconds);
  };
  for (int i = 0; i < 120; ++i) frame(true);
  EXPECT_TRUE(follower.trackerLive);
  EXPECT_NEAR(follower.trackerRate, 2, 1e-6);
  const double trackerPhase = std::fmod(firedAt.back() * 2 + 0.3, 1.0);
  EXPECT_TRUE(trackerPhase < 0.05 || trackerPhase > 0.97) << "fires on the tracker's beats: " << trackerPhase;
  for (int i = 0; i < 120; ++i) frame(false);
  EXPECT_FALSE(follower.trackerLive);
  const double clockPhase = std::fmod(firedAt.back() * 2, 1.0);
  EXPECT_TRUE(clockPhase < 0.05 || clockPhase > 0.97) << "fires on the clock's beats: " << clockPhase;
}

TEST(BeatFollower, AStalledFrameStillFiresTheLineItJustMissed) {
  BeatFollower follower;
  BeatInput input;
  input.rate = 2;
  input.dt = kFrame;
  input.beats = 10.2;
  EXPECT_FALSE(follower.step(input, 0));
  input.beats = 10.4;
  EXPECT_FALSE(follower.step(input, 0));
  // A quarter-second stall lands 0.3 line past line 11, which was not fired: 0.3 / 2 = 0.15 s < 2 · 0.25 s.
  input.dt = 0.25;
  input.beats = 11.3;
  EXPECT_TRUE(follower.step(input, 0));
  input.dt = kFrame;
  input.beats = 11.3 + 2 * kFrame;
  EXPECT_FALSE(follower.step(input, 0)) << "never twice for one line";
}

}  // namespace
}  // namespace lum
