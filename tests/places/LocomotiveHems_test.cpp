// The steam train's hems: the wave's shape held still by its trigger, the size that jumps up at once and falls
// back slowly, the return to rest without a wave, and samples that are not numbers.
#include "places/vol5/LocomotiveHems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace lum {
namespace {

constexpr double kFrame = 1.0 / 60;

// `count` samples of a tone of `period` samples and `size`, starting at `phase` of its cycle.
std::vector<float> tone(std::size_t count, double period, double size, double phase) {
  std::vector<float> wave(count);
  for (std::size_t i = 0; i < count; ++i) {
    wave[i] = float(size * std::sin(2 * std::numbers::pi * (double(i) / period + phase)));
  }
  return wave;
}

TEST(LocomotiveHems, ASteadyToneStandsStillWhereverItsCaptureBegins) {
  LocomotiveHems hems;
  for (int frame = 0; frame < 60; ++frame) hems.update(tone(2048, 400, 0.5, 0.0), kFrame);
  const std::array<float, LocomotiveHems::kHems> settled = hems.hems;
  for (const double phase : {0.13, 0.5, 0.77}) {
    SCOPED_TRACE(phase);
    LocomotiveHems shifted = hems;
    shifted.update(tone(2048, 400, 0.5, phase), kFrame);
    for (int k = 0; k < LocomotiveHems::kHems; ++k) EXPECT_NEAR(shifted.hems[k], settled[k], 0.01) << k;
  }
  EXPECT_NEAR(hems.hems[0], 0.52f, 0.05) << "the trigger starts at a rising crossing";
  EXPECT_GT(hems.hems[1], 0.8f) << "a rising wave lifts the hems after it";
  const auto [low, high] = std::minmax_element(settled.begin(), settled.end());
  EXPECT_LT(*low, 0.25f);
  EXPECT_GT(*high, 0.8f);
  EXPECT_GE(*low, 0.12f);
  EXPECT_LE(*high, 0.92f);
}

TEST(LocomotiveHems, TheWavesSizeJumpsUpAndFallsBackOverPartOfASecond) {
  LocomotiveHems hems;
  hems.update(tone(2048, 400, 0.5, 0), kFrame);
  const double loud = hems.waveSize;
  EXPECT_GT(loud, 0.4) << "at once";
  hems.update(tone(2048, 400, 0.05, 0), 0.6);
  EXPECT_NEAR(hems.waveSize, 0.05 + (loud - 0.05) * std::exp(-1.0), 0.02) << "one time constant later";
}

TEST(LocomotiveHems, WithoutAWaveTheHemsComeBackToRest) {
  struct Case {
    const char* what;
    std::vector<float> wave;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"fewer than 26 samples", tone(25, 10, 0.8, 0)},
      {"no samples", {}},
      {"samples that are not numbers", std::vector<float>(2048, nan)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LocomotiveHems hems;
    for (int frame = 0; frame < 30; ++frame) hems.update(tone(2048, 300, 0.6, 0), kFrame);
    for (int frame = 0; frame < 30; ++frame) hems.update(c.wave, kFrame);
    for (float hem : hems.hems) EXPECT_NEAR(hem, LocomotiveHems::kRest, 0.01);
  }
}

TEST(LocomotiveHems, RefusedStepsChangeNothing) {
  for (const double dt : {0.0, -1.0, std::numeric_limits<double>::infinity()}) {
    LocomotiveHems hems;
    hems.update(tone(2048, 300, 0.6, 0), dt);
    EXPECT_EQ(hems.waveSize, 0) << dt;
    EXPECT_EQ(hems.hems[3], LocomotiveHems::kRest) << dt;
  }
}

}  // namespace
}  // namespace lum
