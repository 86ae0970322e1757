// How the little doors hear: which bands each door listens to, the band means that skip what is no level, the
// swells that begin only out of a quiet that is not silence, the band that rose most, and the door clock that
// follows a steady beat clock, else runs at 120 beats a minute while sound is there.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "places/vol7/LittleDoorsEar.h"

namespace lum {
namespace {

// Each door's bands are read as a start and an end index. With 192 bands each door gets 32, and
// neighbours meet at the same index. With 5 bands, doors 0 and 1 both get band 0, so a door keeps
// at least one band while there is any. With a single band all six share it, and with none every
// range is empty.
TEST(LittleDoorsEar, GivesEachDoorItsSixthOfTheBands) {
  struct Case {
    std::size_t count;
    std::array<std::array<std::size_t, 2>, 6> bands;
  };
  const Case cases[] = {
      {192, {{{0, 32}, {32, 64}, {64, 96}, {96, 128}, {128, 160}, {160, 192}}}},
      {5, {{{0, 1}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}}},
      {1, {{{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}}},
      {0, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
  };
  for (const Case& c : cases) {
    // The count and the door index go into the failure message, so a broken case names itself.
    for (std::size_t j = 0; j < 6; ++j) EXPECT_EQ(LittleDoorsEar::bandsOf(j, c.count), c.bands[j]) << c.count << " door " << j;
  }
}

// Sets the frame to a sixtieth of a second. A rate of 0 is the case the clock test treats as
// having no beat rate.
LittleDoorsSound soundOf(const std::vector<float>& bands, double beats = 0, double rate = 0) {
  LittleDoorsSound sound;
  sound.bands = bands;
  sound.beats = beats;
  sound.rate = rate;
  sound.dt = 1.0 / 60;
  return sound;
}

// With 24 bands, door 0 owns bands 0 to 3: 0.5, -1, NaN and 0.5. Only the two 0.5 values are
// summed, but the sum is divided by all four bands, so (0.5 + 0.5) / 4 = 0.25.
TEST(LittleDoorsEar, CountsOnlyTrueLevelsButDividesByTheWholeSixth) {
  LittleDoorsEar ear;
  LittleDoorsHeard heard;
  std::vector<float> bands(24, 0.0f);
  bands[0] = 0.5f;
  bands[1] = -1;
  bands[2] = std::numeric_limits<float>::quiet_NaN();
  bands[3] = 0.5f;
  ASSERT_TRUE(ear.listen(soundOf(bands), heard));
  EXPECT_DOUBLE_EQ(ear.listeners[0].mean, 0.25);
  // The other five doors hear only zeros, so averaging the six door means gives 0.25 / 6.
  EXPECT_DOUBLE_EQ(heard.overallMean, 0.25 / 6);
}

TEST(LittleDoorsEar, SwellsBeginOnARiseOutOfQuietAndMarkTheBandThatRoseMost) {
  LittleDoorsEar ear;
  LittleDoorsHeard heard;
  const std::vector<float> silent(192, 0.0f);
  // Two seconds of silence let the ear settle before sound arrives, and no swell may begin out of
  // pure silence.
  for (int f = 0; f < 120; ++f) ear.listen(soundOf(silent), heard);
  for (const bool began : heard.swellBegan) EXPECT_FALSE(began) << "no swell in silence";
  // A floor of 0.01 in every band keeps the quiet from being silence. Bands 64 to 95 are door 2's
  // sixth of 192, and they rise to 0.2.
  std::vector<float> loud(192, 0.01f);
  for (std::size_t b = 64; b < 96; ++b) loud[b] = 0.2f;
  LittleDoorsSound sound = soundOf(loud);
  sound.onset = true;
  bool began[6] = {};
  for (int f = 0; f < 6; ++f) {
    ear.listen(sound, heard);
    // A swell may begin on any of the six frames, so the flags are gathered across all of them
    // rather than read on one frame.
    for (std::size_t j = 0; j < 6; ++j) began[j] = began[j] || heard.swellBegan[j];
    if (f == 0) {
      // Only on the first frame is the rise fresh enough to name door 2 as the band that rose
      // most.
      EXPECT_EQ(heard.riser, 2) << "the band that rose most";
    }
  }
  EXPECT_TRUE(began[2]);
  EXPECT_TRUE(ear.listeners[2].swelling);
  EXPECT_GT(ear.listeners[2].level, 0.5) << "near its own peak";
  EXPECT_GT(ear.presence, 0);
}

// Each case primes the ear at beat 10, then jumps the clock by `jump`. A small forward step at a
// known rate is followed as given. A large jump, a backward step, a zero rate or a NaN clock fall
// back to 120 beats a minute, which is 2 × frame, but only while sound is present. In silence the
// door clock stands.
TEST(LittleDoorsEar, RunsTheDoorClockOnASteadyBeatElseOnSound) {
  struct Case {
    const char* what;
    double jump;
    double rate;
    bool sound;
    double moved;
  };
  const double frame = 1.0 / 60;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"a steady beat clock", 0.05, 2, false, 0.05},
      {"a jump of 5 beats with sound", 5, 2, true, 2 * frame},
      {"a jump of 5 beats in silence", 5, 2, false, 0},
      {"a clock running back", -0.5, 2, true, 2 * frame},
      {"no rate", 0.05, 0, true, 2 * frame},
      {"a clock that is no number", nan, 2, true, 2 * frame},
  };
  for (const Case& c : cases) {
    LittleDoorsEar ear;
    LittleDoorsHeard heard;
    const std::vector<float> bands(192, c.sound ? 0.05f : 0.0f);
    // The first frame only records the clock position, and the door clock is read after it so that
    // just the jump's step is measured.
    ASSERT_TRUE(ear.listen(soundOf(bands, 10, c.rate), heard));
    const double before = ear.doorBeats;
    ear.listen(soundOf(bands, 10 + c.jump, c.rate), heard);
    EXPECT_NEAR(ear.doorBeats - before, c.moved, 1e-9) << c.what;
  }
}

TEST(LittleDoorsEar, SkipsAFrameWithoutGoodTime) {
  LittleDoorsEar ear;
  LittleDoorsHeard heard;
  const std::vector<float> bands(192, 0.3f);
  // A zero, negative or NaN frame time is refused outright.
  for (const double dt : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    LittleDoorsSound sound = soundOf(bands, 1, 2);
    sound.dt = dt;
    EXPECT_FALSE(ear.listen(sound, heard));
  }
  // The refused frames must leave no trace: no level is gathered and no beat position is
  // remembered.
  EXPECT_EQ(ear.listeners[0].fast, 0);
  EXPECT_FALSE(ear.haveLastBeats);
  LittleDoorsSound longFrame = soundOf(bands, 1, 2);
  longFrame.dt = 0.5;
  ASSERT_TRUE(ear.listen(longFrame, heard));
  // Half a second is cut down to a tenth, which bounds how far any one frame can move the ear.
  EXPECT_EQ(heard.dt, 0.1) << "a long frame is heard as a tenth of a second";
}

}  // namespace
}  // namespace lum
