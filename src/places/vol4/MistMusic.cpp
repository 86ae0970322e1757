/*
 * Turns each frame's hearing into motion for the mist. step folds the bands into eased low and
 * high levels, each measured against a slowly decaying peak. It also counts beats since each event
 * and fires stirs, gusts and swells, which gust and swell then ramp up and down. kernelBlock packs
 * this state with the sheet's timing into the 16 floats the kernels read, and clears a waiting
 * stir so the kernels see it only once. Call step before kernelBlock in each frame so the block
 * carries that frame's state.
 */
#include "places/vol4/MistMusic.h"

#include <algorithm>
#include <cmath>

#include "os/Random.h"

namespace lum {
namespace {

// Upper bound for the since-counters, so a long stretch of silence cannot grow them without end.
constexpr double kCap = 1e6;

// A unit random number from a 64-bit seed: SplitMix64's first output as a 53-bit fraction.
double unitOf(std::uint64_t seed) { return double(splitMixFinal(seed + 0x9E3779B97F4A7C15ull) >> 11) * 0x1.0p-53; }

// Moves level toward target exponentially, with a 0.08 s time constant when rising and 0.8 s when
// falling. For example, rising over a 0.08 s step covers 1 - e^-1 of the gap, about 63%.
double ease(double level, double target, double step) {
  const double tau = level < target ? 0.08 : 0.8;
  return level + (target - level) * (1.0 - std::exp(-step / tau));
}

}  // namespace

void MistMusic::step(std::span<const float> bands, bool kick, bool onset, double beat, double dt) {
  if (!std::isfinite(dt) || dt <= 0) return;
  // Steps are capped at 0.1 s so that one long frame cannot push the easings and decays past their
  // targets.
  const double step = std::min(dt, 0.1);
  const std::size_t n = bands.size();
  double sums[3] = {0, 0, 0};
  double largest = 0;
  double low = 0, high = 0, mean = 0;
  if (n >= 3) {
    // Indices past 3 × third fall into the top sum through the min. For example, n = 10 gives
    // third = 3, and index 9 (9 / 3 = 3) lands in sums[2]. That sum is still divided by third
    // below.
    const std::size_t third = n / 3;
    for (std::size_t i = 0; i < n; ++i) {
      // Negative, infinite and NaN bands count as silence.
      const double band = std::isfinite(bands[i]) && bands[i] > 0 ? bands[i] : 0.0;
      sums[std::min<std::size_t>(i / third, 2)] += band;
      largest = std::max(largest, band);
    }
    low = sums[0] / double(third);
    high = sums[2] / double(third);
    mean = (sums[0] + sums[1] + sums[2]) / double(n);
  }
  // Sound means any band above 0.01. Without sound the levels ease to zero and no event fires.
  const bool sound = largest > 0.01;
  // Peaks decay with a 6 s time constant but never fall below the current third's level, so each
  // level is relative to recent loudness. The 0.005 floor keeps the division finite.
  lowPeak = std::max(lowPeak * std::exp(-step / 6.0), low);
  highPeak = std::max(highPeak * std::exp(-step / 6.0), high);
  lowLevel = ease(lowLevel, sound ? std::clamp(low / std::max(0.005, lowPeak), 0.0, 1.0) : 0.0, step);
  highLevel = ease(highLevel, sound ? std::clamp(high / std::max(0.005, highPeak), 0.0, 1.0) : 0.0, step);

  // Beats advanced since the last frame. A non-finite beat leaves lastBeat as it was and counts as
  // no move.
  const double moved = std::isfinite(beat) ? beat - lastBeat : 0.0;
  if (std::isfinite(beat)) lastBeat = beat;
  // Only a forward move of less than 4 beats counts as the beat clock. A move back or a large leap
  // instead advances the counters at 2 beats a second.
  const bool onBeat = moved > 0 && moved < 4;
  const double beats = onBeat ? moved : 2.0 * step;
  sinceGust = std::min(kCap, sinceGust + beats);
  sinceSwell = std::min(kCap, sinceSwell + beats);
  sinceStir = std::min(kCap, sinceStir + beats);
  // On a beat the pulse is exp(-4 × the fraction into the beat), which is 1 at the beat and about
  // 0.14 halfway through. Between beats the last pulse decays at the same rate per second.
  beatPulse = onBeat && sound ? std::exp(-4.0 * (beat - std::floor(beat))) : beatPulse * std::exp(-4.0 * step);

  if (kick && sound && sinceStir >= 4) {
    // stirCount seeds both coordinates, so stirs follow a fixed sequence. Points lie between 0.15
    // and 0.85 across and between 0.2 and 0.8 down, in units of 512.
    const auto c = std::uint64_t(std::int64_t(stirCount++));
    stirPoint = {float(512.0 * (0.15 + 0.7 * unitOf(c + 9001))), float(512.0 * (0.2 + 0.6 * unitOf(c + 9501)))};
    stirPending = true;
    sinceStir = 0;
  }
  gust(kick && sound && sinceGust >= 8, step);
  heardFor = sound ? heardFor + step : 0.0;
  // A swell needs an onset, 4 s of unbroken sound, 16 beats since the last swell, and a mean band
  // level above 1.8 times its 4 s running mean. slowMean updates after the test, so each frame is
  // compared with the past.
  swell(onset && sound && heardFor >= 4 && sinceSwell >= 16 && mean > 1.8 * std::max(0.005, slowMean), step);
  slowMean += (mean - slowMean) * (1.0 - std::exp(-step / 4.0));
}

void MistMusic::gust(bool kicked, double step) {
  if (kicked) {
    const std::uint64_t c = gustCount++;
    // spread works out to 0.7 × 1.6 × 0.25 ≈ 0.28, so the gust lands between 0.22 and 0.78 of the
    // 480 cells across and between 0.25 and 0.6 of the 336 cells down.
    const double across = 2.0 * unitOf(2 * c + 2) - 1.0;
    const double spread = 0.7 * double(1.6f) * 0.5 * 0.5;
    gustPoint = {float(480.0 * (0.5 + across * spread)), float(336.0 * (0.25 + 0.35 * unitOf(2 * c + 3)))};
    // The angle is within ±0.5 rad of the horizontal, and then a coin flips the gust to blow left
    // or right.
    const double angle = 0.5 * (2.0 * unitOf(c + 7001) - 1.0);
    gustDirection = {float(std::cos(angle)), float(std::sin(angle))};
    if (unitOf(c + 5001) < 0.5) gustDirection[0] = -gustDirection[0];
    sinceGust = 0;
    gustRising = true;
  }
  // The light rises to 1 over 0.08 s, then gustRising clears and the light falls to 0 over 0.35 s.
  // A new kick during the fall restarts the rise from the current light.
  if (gustRising) {
    const double risen = gustLight + step / 0.08;
    gustLight = std::min(1.0, risen);
    gustRising = risen < 1.0;
  } else {
    gustLight = std::max(0.0, gustLight - step / 0.35);
  }
}

void MistMusic::swell(bool swelled, double step) {
  if (swelled) {
    const std::uint64_t c = swellCount++;
    swellSide = unitOf(c + 1001) < 0.5 ? -1.0f : 1.0f;
    swellRising = true;
    sinceSwell = 0;
  }
  if (swellRising) {
    // The swell rises to 1 over 0.6 s, then falls at 0.5 a second, which takes 2 s from full.
    const double risen = swellLight + step / 0.6;
    swellLight = std::min(1.0, risen);
    swellRising = risen < 1.0;
  } else {
    swellLight = std::max(0.0, swellLight - 0.5 * step);
  }
}

// The kernels read the floats in this order. The swell's side is carried as the sign of its light,
// and slot 13 is nonzero only in the frame that hands a stir over.
std::array<float, 16> MistMusic::kernelBlock(double sheetStep, double lampLevel, double sheetFrame) {
  const std::array<float, 16> block = {float(sheetStep),
                                       float(lampLevel),
                                       float(sheetFrame),
                                       float(lowLevel),
                                       float(highLevel),
                                       float(swellLight * swellSide),
                                       gustDirection[0],
                                       gustDirection[1],
                                       gustPoint[0],
                                       gustPoint[1],
                                       12.0f,
                                       float(gustLight),
                                       float(beatPulse),
                                       stirPending ? 0.01f : 0.0f,
                                       stirPoint[0],
                                       stirPoint[1]};
  // A second call in the same frame sends 0 in the stir's slot.
  stirPending = false;
  return block;
}

}  // namespace lum
