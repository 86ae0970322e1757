// The little carousel's simulation: how far the beat clock turns it, how its bounce follows the melody, the
// quarters of the bands its riders answer, pauses, silence and the block it hands its shader.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "places/vol7/CarouselState.h"

namespace lum {
namespace {

// One frame at sixty a second; stepping the clock by two of these a frame makes 120 beats a
// minute.
constexpr double kFrame = 1.0 / 60;
constexpr float kTurn = 2 * std::numbers::pi_v<float>;

// One frame of steady music: a frame's dt, the beat clock at `beats`, loudness 0.6 and the given
// bands, with the melody fields left at their defaults.
CarouselInput loudFrame(double beats, std::span<const float> bands) {
  CarouselInput input;
  input.dt = kFrame;
  input.beats = beats;
  input.loudness = 0.6f;
  input.bands = bands;
  return input;
}

// A state that has heard `seconds` of steady music at 120 a minute; `beats` is left where the clock stands.
CarouselState playedFor(double seconds, double& beats, std::span<const float> bands) {
  CarouselState state(1);
  // Sixty steps a second, so 20 s is 1200 steps and leaves `beats` at 40.
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
    beats += 2 * kFrame;
    state.step(loudFrame(beats, bands));
  }
  return state;
}

float turnedBy(float from, float to) {
  const float d = std::fmod(to - from + 2 * kTurn, kTurn);
  return d;
}

TEST(CarouselState, OnlyAdvancesOfTheBeatClockUpToFourBeatsTurnIt) {
  const std::vector<float> bands(192, 0.5f);
  struct Case {
    double advance;
    bool turns;
  };
  // Four beats is the largest jump that turns; a jump just past it, or one backwards, must leave
  // both the angle and the beat total where they were.
  const Case cases[] = {{4.0, true}, {0.5, true}, {4.01, false}, {-1.0, false}};
  for (const Case& c : cases) {
    double beats = 0;
    CarouselState state = playedFor(20, beats, bands);
    // After 20 s of loud music the speed is near full, so the expected turn is large enough to
    // measure.
    ASSERT_GT(state.speed(), 0.9f);
    const float angle = state.angle();
    const double total = state.beatTotal();
    CarouselInput input = loudFrame(beats + c.advance, bands);
    input.dt = 0;  // speed keeps its value
    state.step(input);
    // A turn is the advance times a full turn times the speed over 32: at speed 1, four beats turn
    // an eighth of the way round.
    const float expected = static_cast<float>(c.advance * kTurn * state.speed() / 32);
    EXPECT_NEAR(turnedBy(angle, state.angle()), c.turns ? expected : 0.0f, 1e-4) << c.advance;
    // The beat total grows by exactly the advance it took in, and by nothing for a rejected one.
    EXPECT_NEAR(state.beatTotal() - total, c.turns ? c.advance : 0.0, 1e-12) << c.advance;
  }
}

TEST(CarouselState, APausedHearingChangesNothing) {
  const std::vector<float> bands(192, 0.5f);
  double beats = 0;
  CarouselState state = playedFor(5, beats, bands);
  std::array<float, CarouselState::kBlockFloats> before{}, after{};
  state.fillBlock(before);
  CarouselInput input = loudFrame(beats + 1, bands);
  // The clock jumps a whole beat here too, yet a paused input must leave every float of the block
  // as it was.
  input.paused = true;
  state.step(input);
  state.fillBlock(after);
  EXPECT_EQ(before, after);
}

TEST(CarouselState, TheBounceFollowsTheMelodysLeaps) {
  const std::vector<float> bands(192, 0.5f);
  struct Case {
    const char* what;
    float leap;  // the note's change each frame
    float motionAtLeast;
    float motionAtMost;
  };
  // The note alternates up and down each frame: held, the motion stays near 0; at leaps of two it
  // climbs near 1.
  const Case cases[] = {{"a held note", 0.0f, 0.0f, 0.01f}, {"leaps of two", 2.0f, 0.95f, 1.0f}};
  for (const Case& c : cases) {
    double beats = 0;
    CarouselState state = playedFor(4, beats, bands);
    float note = 60;
    for (int i = 0; i < 60 * 4; ++i) {
      beats += 2 * kFrame;
      CarouselInput input = loudFrame(beats, bands);
      input.melodyVoiced = true;
      // For a leap of 2 the note runs 62, 60, 62, 60 and so on.
      note += (i % 2 == 0 ? 1 : -1) * c.leap;
      input.melodyNote = note;
      state.step(input);
    }
    EXPECT_GE(state.melodyMotion(), c.motionAtLeast) << c.what;
    EXPECT_LE(state.melodyMotion(), c.motionAtMost) << c.what;
    // The bounce spans 0.3 when still to 1.0 at full melody motion.
    EXPECT_NEAR(state.bounce(), 0.3f + 0.7f * state.melodyMotion(), 0.02f) << c.what;
  }
}

TEST(CarouselState, RidersAnswerTheirQuartersOfTheBands) {
  struct Case {
    const char* what;
    std::vector<float> bands;
    std::array<bool, 4> lit;  // levels[0..3]
  };
  // Of 192 bands, the first 48 are the lowest quarter.
  std::vector<float> onlyLow(192, 0.0f);
  for (int i = 0; i < 48; ++i) onlyLow[i] = 0.5f;
  // With three bands the lowest quarter gets none and each of the other quarters one, going by the
  // lit pattern; with no bands every rider stays dark.
  const Case cases[] = {
      {"the lowest quarter alone", onlyLow, {true, false, false, false}},
      {"three bands: the lowest quarter is empty", {0.5f, 0.5f, 0.5f}, {false, true, true, true}},
      {"no bands", {}, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    double beats = 0;
    const CarouselState state = playedFor(4, beats, c.bands);
    for (int q = 0; q < 4; ++q) {
      if (c.lit[q]) {
        EXPECT_GT(state.levels()[q], 0.9f) << c.what << " quarter " << q;
      } else {
        EXPECT_LT(state.levels()[q], 0.01f) << c.what << " quarter " << q;
      }
    }
  }
}

TEST(CarouselState, SilenceLeavesTheLoudnessPeakAndCoastsToAStop) {
  const std::vector<float> bands(192, 0.5f);
  double beats = 0;
  CarouselState state = playedFor(5, beats, bands);
  // The peak as it stands after 5 s of loudness 0.6.
  const double peak = state.loudnessPeak().peak;
  // Sixteen seconds at loudness 0.01, with the beat clock still running.
  for (int i = 0; i < 60 * 16; ++i) {
    beats += 2 * kFrame;
    CarouselInput input = loudFrame(beats, bands);
    input.loudness = 0.01f;
    state.step(input);
  }
  // Quiet never lowers the recorded peak.
  EXPECT_EQ(state.loudnessPeak().peak, peak);
  EXPECT_LT(state.playing(), 0.05f);
  EXPECT_LT(state.speed(), 0.01f);
  const float angle = state.angle();
  // Two beats is within the four-beat limit, so only the speed of under 0.01 keeps the turn this
  // small: at most 2 × kTurn × 0.01 / 32.
  beats += 2;
  state.step(loudFrame(beats, bands));
  EXPECT_NEAR(turnedBy(angle, state.angle()), 0.0f, 1e-3) << "a stopped carousel hardly turns";
}

TEST(CarouselState, TheBlockLiftsEachRiderOnceEveryTwoBeats) {
  const std::vector<float> bands(192, 0.5f);
  double beats = 0;
  CarouselState state = playedFor(6, beats, bands);
  std::array<float, CarouselState::kBlockFloats> block{};
  state.fillBlock(block);
  // Block floats 8 and 9 both carry the carousel's angle.
  EXPECT_EQ(block[8], state.angle());
  EXPECT_EQ(block[9], state.angle());
  for (int k = 0; k < 4; ++k) {
    // Rider k lifts once every two beats, a quarter cycle behind rider k - 1: its lift is its
    // scale (float 12 + k) times 0.5 - 0.5 cos(2π phase), zero on a whole phase and full at a
    // half. Its angle (float 16 + 4k) is k quarter turns on from the carousel's.
    const double phase = state.beatTotal() / 2 - k / 4.0;
    const float lift = block[12 + k] * static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * phase));
    EXPECT_NEAR(block[17 + 4 * k], lift, 1e-5) << k;
    EXPECT_NEAR(turnedBy(state.angle(), block[16 + 4 * k]), k * kTurn / 4, 1e-4) << k;
  }
}

}  // namespace
}  // namespace lum
