// What the formation reads from the music: the melody lean up and down against the melody's recent mean, and its
// fresh start when the melody tracker is switched; the loudness moves and how far apart they come; the shape
// changes and their six-second blend.
#include "places/vol5/FormationMusic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol5/FormationFlight.h"

namespace lum {
namespace {

// One frame at sixty frames a second.
constexpr double kFrame = 1.0 / 60;
constexpr std::array<float, 8> kNoLevels{};

// Steps the lean for `seconds` with the flag as given, the note voiced, no band levels and the
// formation flying.
void sing(FormationMusic& music, float note, double seconds, bool flag = true) {
  for (double t = 0; t < seconds; t += kFrame) music.stepLean(flag, note, true, kNoLevels, true, kFrame);
}

TEST(FormationMusic, AMelodyAboveItsRecentMeanLeansTheFormationUp) {
  FormationMusic music;
  // Twenty seconds of one note settle the mean on that note.
  sing(music, 60, 20);
  EXPECT_NEAR(music.lean, 0, 1e-6) << "a steady melody is its own mean";
  // Six above the mean leans the formation up past 0.5 within two seconds. Six below the first
  // note then leans it past -0.5 in four.
  sing(music, 66, 2);
  EXPECT_GT(music.lean, 0.5);
  sing(music, 54, 4);
  EXPECT_LT(music.lean, -0.5);

  // Switching the tracker's flag starts the mean again from the next voiced value, so that note leans nothing.
  FormationMusic restarted = music;
  // A silent frame with the flag down drops the primed mean.
  restarted.stepLean(false, 0, false, kNoLevels, true, kFrame);
  EXPECT_FALSE(restarted.melodyPrimed);
  // With the flag back up, the mean restarts from 70, and a note held at its own mean leans
  // nothing.
  sing(restarted, 70, 6);
  EXPECT_NEAR(restarted.melodyMean, 70, 1e-6);
  EXPECT_NEAR(restarted.lean, 0, 0.05);
}

TEST(FormationMusic, WithoutTheMelodyTrackerTheBandsBalanceIsTheMelody) {
  struct Case {
    std::array<float, 8> levels;
    double mean;
    bool primed;
  };
  // A lone top band gives a mean of 28, and band 0 at the same level beside it halves that to 14.
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 1}, 28, true},
      {{1, 0, 0, 0, 0, 0, 0, 1}, 14, true},
      {{0.1f, 0.1f, 0, 0, 0, 0, 0, 0}, 0, false},  // below 0.25 in all: not voiced
  };
  for (const Case& c : cases) {
    FormationMusic music;
    music.stepLean(false, 0, false, c.levels, true, kFrame);
    EXPECT_EQ(music.melodyPrimed, c.primed);
    EXPECT_NEAR(music.melodyMean, c.mean, 1e-9);
  }
  FormationMusic away;
  const std::array<float, 8> high = {0, 0, 0, 0, 0, 0, 0, 1};
  // With the fifth argument false the formation is away, so nothing primes.
  away.stepLean(false, 0, false, high, false, kFrame);
  EXPECT_FALSE(away.melodyPrimed) << "only while the formation flies";
}

// A frame of loudness `size` at `beats`; answers its move.
std::int32_t sound(FormationMusic& music, float size, double beats, std::int32_t section = 0) {
  // All 512 samples are at `size`, so the frame's loudness is flat.
  const std::vector<float> wave(512, size);
  return music.move(section, wave, beats, kFrame);
}

TEST(FormationMusic, TheSoundGrowingLouderOrQuieterIsAMove) {
  FormationMusic music;
  double beats = 0;
  std::vector<std::int32_t> moves;
  const auto play = [&](float size, double seconds) {
    // Beats advance at two a second alongside the frames.
    for (double t = 0; t < seconds; t += kFrame, beats += 2 * kFrame) {
      if (const std::int32_t found = sound(music, size, beats)) moves.push_back(found);
    }
  };
  // Twenty seconds at 0.1, after silence, yield exactly one louder move.
  play(0.1f, 20);
  EXPECT_EQ(moves, std::vector<std::int32_t>({1})) << "the sound coming in is louder; then, steady, it makes none";
  // Quadrupling to 0.4 yields only one more move over 23 seconds.
  play(0.4f, 3);
  play(0.4f, 20);
  EXPECT_EQ(moves, std::vector<std::int32_t>({1, 1})) << "one louder move, not one a frame";
  // Dropping to 0.05 within three seconds yields move 2, the quieter move.
  play(0.05f, 3);
  EXPECT_EQ(moves, std::vector<std::int32_t>({1, 1, 2}));
  EXPECT_EQ(sound(music, 0.05f, beats, 4), 4) << "a section change is the move";
  FormationMusic silent;
  EXPECT_EQ(sound(silent, 0, 0), 0);
  EXPECT_EQ(silent.loudSlow, 0);
}

TEST(FormationMusic, MovesComeAtLeastFourBeatsOrTwoAndAHalfSecondsApart) {
  struct Case {
    double beatsLater, secondsLater;
    std::int32_t move;
  };
  // One beat and one second later is too soon. Four beats later, or 2.6 seconds later, brings a
  // quieter move.
  const Case cases[] = {{1, 1, 0}, {4, 1, 2}, {1, 2.6, 2}};
  for (const Case& c : cases) {
    FormationMusic music;
    // A fast loudness well under the slow one is a quieter sound waiting to move, with the last
    // move at beat 10.
    music.loudFast = 0.05;
    music.loudSlow = 0.4;
    music.loudMoveBeat = 10;
    // This is set one frame short, since the call adds its own frame to the time since the last
    // move.
    music.sinceLoudMove = c.secondsLater - kFrame;
    EXPECT_EQ(sound(music, 0.05f, 10 + c.beatsLater), c.move) << c.beatsLater << " beats, " << c.secondsLater << " s";
  }
}

TEST(FormationMusic, AShapeChangeTakesSixSeconds) {
  FormationMusic music;
  struct Case {
    bool settled, leaving, cue;
    std::int32_t to;
  };
  // Not settled, leaving, or no cue each hold shape 0; only settled, staying and cued changes to
  // shape 1.
  const Case cases[] = {
      {false, false, true, 0}, {true, true, true, 0}, {true, false, false, 0}, {true, false, true, 1}};
  for (const Case& c : cases) {
    music.stepShape(c.settled, c.leaving, c.cue, kFrame);
    EXPECT_EQ(music.shapeTo, c.to) << c.settled << c.leaving << c.cue;
  }
  EXPECT_EQ(music.shapeFrom, 0);
  EXPECT_EQ(music.shapeTo, 1);
  music.stepShape(true, false, true, kFrame);
  EXPECT_EQ(music.shapeTo, 1) << "not while a change is under way";
  // Two frames into the change, jet 0's lead is shape 1's lead scaled by the eased share
  // 2·kFrame/6.
  EXPECT_NEAR(music.shapeLead(0), formationShapeLead(1, 0) * formationEase(2 * kFrame / 6), 1e-9);
  for (double t = 0; t < 6; t += kFrame) music.stepShape(true, false, false, kFrame);
  // After six more seconds every jet holds shape 1's lead exactly.
  for (int j = 0; j < 8; ++j) EXPECT_EQ(music.shapeLead(j), formationShapeLead(1, j)) << j;
  music.stepShape(true, false, true, kFrame);
  // With the change done, the next cue moves on to shape 2.
  EXPECT_EQ(music.shapeTo, 2);
}

}  // namespace
}  // namespace lum
