// The Shellfield's fountains: which beats start them, where across the view the rising bands put them, the kick
// fountain's own spacing and column, and that the choice of sprays always ends.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol1/ShellfieldFountains.h"

namespace lum {
namespace {

// The spectrum's top frequency. Its 1,024 bins run from 0 Hz to this value.
constexpr double kNyquist = 24000;

// A spectrum of 1,024 magnitudes with `value` at each of the given frequencies.
std::vector<float> spectrumWith(std::initializer_list<double> frequencies, float value = 1) {
  std::vector<float> spectrum(1024, 0.0f);
  // The bin is round(f × 1023 / 24000). For example, 200 Hz gives 8.525, which rounds to bin 9,
  // and 3 kHz gives bin 128.
  for (const double f : frequencies) spectrum[static_cast<std::size_t>(std::lround(f * 1023 / kNyquist))] = value;
  return spectrum;
}

struct Frame {
  // By default a frame is loud, at 0.5 on every sample, with one tone at 200 Hz.
  std::vector<float> samples = std::vector<float>(256, 0.5f);
  std::vector<float> spectrum = spectrumWith({200});
};

ShellfieldBeat beatOf(const Frame& frame, double seconds, bool beat, bool kick) {
  ShellfieldBeat b;
  b.samples = frame.samples;
  b.spectrum = frame.spectrum;
  b.nyquist = kNyquist;
  b.beat = beat;
  b.kick = kick;
  b.seconds = seconds;
  b.placeTime = static_cast<float>(seconds);
  b.aspect = 1;
  // The window's first node is column −72 and row −22, so a fountain's column is this offset plus
  // its column across the view.
  b.firstColumn = -72;
  b.firstRow = -22;
  return b;
}

TEST(ShellfieldFountains, TheViewsWidthSetsTheKickColumn) {
  // A square view is 13 cells across with the kick at column 82. A 16:9 view is 23 across with the
  // kick at 90.
  EXPECT_EQ(ShellfieldFountains::cellsAcross(1), 13);
  EXPECT_EQ(ShellfieldFountains::kickColumn(1), 82);
  EXPECT_EQ(ShellfieldFountains::cellsAcross(16.0f / 9), 23);
  EXPECT_EQ(ShellfieldFountains::kickColumn(16.0f / 9), 90);
  EXPECT_EQ(ShellfieldFountains::cellsAcross(0.01f), 3);
  // At aspect 40 the width caps at 72 cells, and the kick column becomes 72 + 56.
  EXPECT_EQ(ShellfieldFountains::kickColumn(40), 72 + 56) << "at most 72 cells across";
}

TEST(ShellfieldFountains, OnlyAudibleBeatsStartThemAndNotTooOften) {
  ShellfieldFountains fountains(7);
  Frame loud;
  Frame silent;
  silent.samples.assign(256, 0.003f);
  // At 0.003 amplitude neither the beat nor the kick starts anything.
  fountains.step(beatOf(silent, 0.0, true, true));
  EXPECT_EQ(fountains.next(), 0u) << "silence starts nothing";
  fountains.step(beatOf(loud, 0.5, true, false));
  EXPECT_EQ(fountains.next(), 1u);
  const ShellfieldFountain& record = fountains.records()[0];
  // A new record takes firstRow as its row and placeTime as its start. Its three ones sum to 3.
  EXPECT_EQ(record.row, -22.0f);
  EXPECT_EQ(record.start, 0.5f);
  EXPECT_EQ(record.ones[0] + record.ones[1] + record.ones[2], 3.0f);
  EXPECT_GE(record.seed, 0.0f);
  EXPECT_LT(record.seed, 4096.0f);
  EXPECT_GT(record.column, -72.0f + 72) << "low bands land right of the middle column";
  loud.spectrum = spectrumWith({200, 3000});
  fountains.step(beatOf(loud, 0.65, true, false));
  EXPECT_EQ(fountains.next(), 1u) << "0.15 s after the last: too soon";
  Frame quietAfterPeak;
  quietAfterPeak.samples.assign(256, 0.04f);
  // 0.04 is under a tenth of the 0.5 peak, which is 0.05, so even a beat with a kick starts
  // nothing.
  fountains.step(beatOf(quietAfterPeak, 1.0, true, true));
  EXPECT_EQ(fountains.next(), 1u) << "below a tenth of the running peak";
  fountains.step(beatOf(loud, 1.2, true, false));
  // Compared with the frame stepped at 1.0, which held only 200 Hz, only 3 kHz rose. That gives
  // one new fountain.
  EXPECT_EQ(fountains.next(), 2u) << "only the new 3 kHz rose";
  EXPECT_LT(fountains.records()[1].column, -72.0f + 72) << "high ones left of it";
}

TEST(ShellfieldFountains, KicksHaveTheirOwnSpacingAndNeverDoubleAColumn) {
  ShellfieldFountains fountains(7);
  Frame loud;
  // A kick with no beat starts a fountain at the kick column for aspect 1, which is −72 + 82.
  fountains.step(beatOf(loud, 1.0, false, true));
  ASSERT_EQ(fountains.next(), 1u);
  EXPECT_EQ(fountains.records()[0].column, -72.0f + 82);
  // At the running peak the strength is 0.168 + 1.512 = 1.68.
  EXPECT_NEAR(fountains.records()[0].strength, 0.168f + 1.512f, 1e-6) << "at the running peak";
  // The second kick comes 0.1 s later, too soon, and lastKick stays at 1.0.
  fountains.step(beatOf(loud, 1.1, false, true));
  EXPECT_EQ(fountains.next(), 1u);
  EXPECT_EQ(fountains.lastKick(), 1.0);
  for (int i = 0; i < 70; ++i) fountains.step(beatOf(loud, 2.0 + i, false, true));
  // 71 records in a ring of 64 leave the next slot at 71 − 64 = 7.
  EXPECT_EQ(fountains.next(), 71u % 64) << "the ring overwrites its oldest records";

  // A band whose spray lands on the kick column: the kick adds nothing there but still waits its spacing.
  ShellfieldFountains shared(7);
  std::array<ShellfieldSpray, ShellfieldFountains::kMostSprays> sprays{};
  float largest = 0;
  // Steps up from 41 Hz by 2 % each time. Each probe uses a fresh object, so the tone rises from
  // an empty history. The test stops at the first tone whose single spray lands on column 82.
  for (double f = 41; f < 7000; f *= 1.02) {
    Frame probe;
    probe.spectrum = spectrumWith({f});
    ShellfieldFountains fresh(7);
    if (fresh.pickSprays(probe.spectrum, kNyquist, 13, sprays, largest) == 1 && sprays[0].column == 82) {
      shared.step(beatOf(probe, 3.0, true, true));
      break;
    }
  }
  // If no tone had matched, shared would never be stepped, and next would stay 0.
  EXPECT_EQ(shared.next(), 1u) << "one fountain, the spray's";
  EXPECT_EQ(shared.lastKick(), 3.0);
}

TEST(ShellfieldFountains, SpraysComeFromTheBandsThatRoseAndTheChoiceEnds) {
  ShellfieldFountains fountains(7);
  std::array<ShellfieldSpray, ShellfieldFountains::kMostSprays> sprays{};
  float largest = 0;
  // 20 Hz and 11 kHz both lie outside 40 Hz to 8 kHz.
  EXPECT_EQ(fountains.pickSprays(spectrumWith({20, 11000}), kNyquist, 13, sprays, largest), 0u)
      << "rises outside 40 Hz to 8 kHz";
  EXPECT_EQ(fountains.pickSprays({}, kNyquist, 13, sprays, largest), 0u);

  // Every band rises alike: the highest bands first, but on a narrow view several share a column, and a band
  // passed over for its column is not tried again.
  std::vector<float> even(1024, 0.0f);
  ShellfieldFountains flat(7);
  for (std::size_t k = 1; k < even.size(); ++k) {
    const double f = static_cast<double>(k) * kNyquist / 1023;
    // 1/(f ln 2) integrated from f to 2f is 1, so every octave between 40 Hz and 8 kHz carries the
    // same weight.
    if (f >= 40 && f <= 8000) even[k] = static_cast<float>(1 / (f * std::log(2.0)));
  }
  // A view three cells across gives at least 1 and at most 5 sprays, each in its own column.
  const std::size_t narrow = flat.pickSprays(even, kNyquist, 3, sprays, largest);
  ASSERT_GE(narrow, 1u);
  EXPECT_LE(narrow, 5u);
  for (std::size_t i = 0; i < narrow; ++i) {
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(sprays[i].column, sprays[j].column);
    EXPECT_GT(sprays[i].share, 0.5f);
    EXPECT_LE(sprays[i].share, 1.0f);
  }
  ShellfieldFountains wide(7);
  // 72 cells across leave room for all five tones. The columns are checked only up to 144.
  const std::size_t count = wide.pickSprays(spectrumWith({60, 250, 1000, 4000, 7000}), kNyquist, 72, sprays, largest);
  EXPECT_EQ(count, 5u);
  for (std::size_t i = 1; i < count; ++i) EXPECT_LE(sprays[i].column, 144);
}

}  // namespace
}  // namespace lum
