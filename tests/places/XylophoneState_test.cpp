// The xylophone's simulation heard frame by frame: onsets over a held note become strikes that land on whole
// beats, the mallets keep a beat apart, no tempo strikes nothing, section changes bounce the board, and a ninth
// floating note replaces the oldest.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol7/XylophoneState.h"
#include "testing/CountingNew.h"

namespace lum {
namespace {

constexpr double kFrame = 1.0 / 60;

// 120 beats a minute, loud, with an onset on every beat and the chroma of one pitch class standing out.
struct Tune {
  double beats = 0;
  double rate = 2;
  int pitchClass = 9;

  XylophoneInput frame() {
    const double before = beats;
    beats += rate * kFrame;
    XylophoneInput input;
    input.dt = kFrame;
    input.beats = beats;
    input.rate = rate;
    input.loudness = 0.6f;
    input.onset = input.kick = std::floor(beats) > std::floor(before);
    input.chroma.fill(0.1f);
    input.chroma[pitchClass] = 1.0f;
    return input;
  }
};

TEST(XylophoneState, OnsetsOverAHeldNoteStrikeOnWholeBeats) {
  XylophoneState state(2415085369u);
  Tune tune;
  std::vector<double> landed;
  int strikes = 0;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    state.step(tune.frame());
    if (state.strikes() != strikes) {
      strikes = state.strikes();
      landed.push_back(tune.beats);
    }
  }
  ASSERT_GE(landed.size(), 10u);
  for (std::size_t i = 0; i < landed.size(); ++i) {
    EXPECT_NEAR(landed[i], std::round(landed[i]), 2 * 2 * kFrame + 1e-9) << "strike " << i << " on a whole beat";
    if (i > 0) {
      EXPECT_GE(landed[i] - landed[i - 1], 1 - 4 * kFrame) << "strikes keep a beat apart";
    }
  }
  EXPECT_TRUE(state.keyFinder().keySet);
  EXPECT_EQ(state.note(), 9);
}

TEST(XylophoneState, WithoutATempoNothingIsStruck) {
  for (const double rate : {0.0, 0.25}) {
    XylophoneState state(7);
    Tune tune;
    tune.rate = rate;
    for (int frame = 0; frame < 60 * 10; ++frame) {
      XylophoneInput input = tune.frame();
      input.onset = frame % 30 == 0;
      state.step(input);
    }
    EXPECT_EQ(state.strikes(), 0) << rate;
  }
}

TEST(XylophoneState, SectionChangesBounceTheBoardAndOnlyALouderOneLiftsTheEnergy) {
  struct Case {
    std::int32_t section;
    float energy;
  };
  for (const Case c : {Case{2, 1.0f}, Case{1, 1.5f}}) {
    XylophoneState state(3);
    Tune tune;
    tune.pitchClass = 0;
    XylophoneInput input = tune.frame();
    input.onset = false;
    input.section = c.section;
    state.step(input);
    EXPECT_EQ(state.bounceLevel(), 1.0f) << c.section;
    EXPECT_EQ(state.energy(), c.energy) << c.section;
  }
}

TEST(XylophoneState, ANinthFloatingNoteReplacesTheOldest) {
  XylophoneState state(11);
  Tune tune;
  tune.rate = 6;  // a strike about every half second, eight notes aloft within their 2.8 s
  int strikes = 0;
  for (int frame = 0; frame < 60 * 30 && strikes < 12; ++frame) {
    state.step(tune.frame());
    strikes = state.strikes();
  }
  ASSERT_GE(strikes, 9);
  int active = 0;
  double oldest = 0;
  for (const FloatingNote& note : state.notes()) {
    active += note.active ? 1 : 0;
    if (note.active) oldest = std::max(oldest, note.age);
  }
  EXPECT_GE(active, 5);
  EXPECT_LT(oldest, 2.8);
}

TEST(XylophoneState, AStepAllocatesNothing) {
  XylophoneState state(5);
  Tune tune;
  for (int frame = 0; frame < 60 * 5; ++frame) state.step(tune.frame());
  testing::CountingNew counting;
  for (int frame = 0; frame < 60 * 20; ++frame) state.step(tune.frame());
  EXPECT_EQ(counting.count(), 0u);
}

}  // namespace
}  // namespace lum
