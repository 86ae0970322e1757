/*
 * Derives the station's live values from the bands and the beat. update splits the bands into five
 * groups and measures each against a slowly falling peak, then smooths the results into letters,
 * glows, presence, an overall level and two glasses. pumpFigure picks a figure for each 16-unit
 * slot of the clock by hashing the slot. The flies' phase turns with the beats. stationBlock packs
 * all of these, with every fly's position, into the flat float block the show pass reads. Gauges
 * and flies hold their state between frames.
 */
#include "places/vol5/StationMusic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSlot = 16;
constexpr std::array<double, 5> kFigures = {4.6, 5.8, 7.4, 9.4, 10.95};

bool positiveFinite(double value) { return value > 0 && std::isfinite(value); }

float unitClamp(double value) { return value > 0 ? float(std::min(value, 1.0)) : 0.0f; }

// The smoothed rise toward a target above, or the capped fall toward one below.
float glass(float value, double target, double d, double fall) {
  // Above the value, the glass approaches the target with a 0.7/3 s time constant; below it, it
  // falls by at most `fall` per second.
  if (target > value) return unitClamp(value + (target - value) * (1 - std::exp(-d * 3 / 0.7)));
  return float(std::max(value - fall * d, target));
}

std::uint32_t slotBit(std::uint32_t k) {
  std::uint32_t v = k;
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  v ^= v >> 16;
  return v & 1u;
}

// Consecutive slots step the index by 2, plus a hashed 0 or 1. For k = 3 with bit 1, (6 + 1) % 5 =
// 2 picks 7.4.
double slotFigure(std::uint32_t k) { return kFigures[(2ull * k + slotBit(k)) % 5]; }

double flyUnit(std::uint32_t v) {
  const std::uint32_t w = (v ^ (v >> ((v >> 28) + 4))) * 0x108EF2D9u;
  return double((w >> 8) ^ (w >> 30)) * 0x1p-24;
}

}  // namespace

void StationGauges::update(const float* bands, std::size_t count, double step) {
  if (!positiveFinite(step)) return;
  const double d = std::min(step, 0.1);
  double sumLetters = 0;
  for (int j = 0; j < kLetters; ++j) {
    // Group j spans [j·count/5, (j+1)·count/5), widened to at least one band but not past count.
    // With 12 bands, group 0 is 0–1 and group 4 is 9–11; with 0 bands every group is empty and its
    // mean is 0.
    const std::size_t from = std::size_t(j) * count / kLetters;
    const std::size_t to = std::min(std::max(std::size_t(j + 1) * count / kLetters, from + 1), count);
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
      // Non-finite or non-positive bands add nothing but still count in the divisor.
      if (std::isfinite(bands[i]) && bands[i] > 0) sum += bands[i];
    }
    const double mean = to > from ? sum / double(to - from) : 0.0;
    double level = 0;
    // At or below 0.02 the level is 0 and the peak is left undecayed.
    if (mean > 0.02) {
      // The peak decays with a 6 s time constant but never falls below the current mean, so the
      // level reaches 1 at the peak.
      peaks[j] = std::max(peaks[j] * std::exp(-d / 6), mean);
      level = std::clamp(peaks[j] < 0.02 ? mean / 0.02 : mean / peaks[j], 0.0, 1.0);
    }
    // A letter rises toward its level by at most 20 per second and falls by 1.1 per second. At d =
    // 0.01 that is 0.2 up or 0.011 down.
    letters[j] = float(std::clamp(std::max(letters[j] - 1.1 * d, std::min(letters[j] + d / 0.05, level)), 0.0, 1.0));
    // Glows follow the letters with a time constant of 0.06 s.
    glows[j] = float(std::clamp(glows[j] + (letters[j] - glows[j]) * (1 - std::exp(-d * 3 / 0.18)), 0.0, 1.0));
    sumLetters += letters[j];
  }
  const double avg5 = sumLetters / kLetters;
  music = avg5 > 0.01;
  double all = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (std::isfinite(bands[i]) && bands[i] > 0) all += bands[i];
  }
  all = count > 0 ? all / double(count) : 0.0;
  double level = 0;
  if (all > 0.02) {
    overallPeak = std::max(overallPeak * std::exp(-d / 6), all);
    // The overall level is measured the same way, against a peak floored at 0.02.
    level = std::min(1.0, all / std::max(0.02, overallPeak));
  }
  overall = float(std::clamp(std::max(overall - 1.1 * d, std::min(overall + d / 0.05, level)), 0.0, 1.0));
  // Presence follows the mean of the five letters with a 0.4/3 s time constant.
  presence = float(std::clamp(presence + (avg5 - presence) * (1 - std::exp(-d * 3 / 0.4)), 0.0, 1.0));
  leftGlass = glass(leftGlass, (letters[0] + letters[1]) / 2.0, d, 0.28);
  rightGlass = glass(rightGlass, overall, d, 0.12);
}

PumpFigure pumpFigure(double seconds) {
  const double c = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
  const double k = std::floor(c / kSlot);
  const auto slot = static_cast<std::uint32_t>(k);
  const double current = slotFigure(slot);
  const double previous = slot > 0 ? slotFigure(slot - 1) : current;
  const double h = c - kSlot * k;
  // The roll lasts the size of the change divided by 0.9, and at least 2. From 4.6 to 10.95 it
  // takes 6.35/0.9 ≈ 7.06.
  const double roll = std::max(std::abs(current - previous) / 0.9, 2.0);
  PumpFigure figure;
  // Slot 0 takes itself as the previous figure, and equal neighbours never roll.
  if (current != previous && h < roll) {
    const double s = h / roll;
    // A smoothstep eases the figure in and out of the change.
    figure.figure = previous + (current - previous) * s * s * (3 - 2 * s);
    figure.swing = std::sin(kPi * s) * (current < previous ? -1 : 1);
    return figure;
  }
  const double l = current != previous ? h - roll : h;
  figure.figure = current;
  // The sway's size is min(l, time left in the slot, 1), so it grows after the roll and dies away
  // at the slot's end.
  figure.sway = std::sin(kPi * l) * std::min({l, kSlot - h, 1.0});
  return figure;
}

void StationFlies::move(double beats, double step, float topLetter, float presenceLevel) {
  if (!positiveFinite(step)) return;
  if (std::isfinite(beats)) {
    const double g = beats - lastBeat;
    if (beatHeard && g > 0 && g < 4) {
      const double a = std::isfinite(topLetter) ? std::clamp(double(topLetter), 0.0, 1.0) : 0.0;
      // The phase turns by 0.9 to 2.5 per beat, rising with the top letter, and wraps at 8π.
      phase = std::fmod(phase + g * (0.9 + 1.6 * a), 8 * kPi);
    }
    lastBeat = beats;
    beatHeard = true;
  }
  const double target = std::isfinite(presenceLevel) ? std::clamp(1.6 * presenceLevel, 0.0, 1.0) : 0.0;
  // Speed follows a 0.5 s time constant toward 1.6 times the presence, which reaches 1 at a
  // presence of 0.625.
  speed += float((target - speed) * (1 - std::exp(-2 * std::min(step, 0.1))));
}

std::array<float, 3> StationFlies::fly(int k) const {
  const std::uint32_t u = 0xA002FE91u + std::uint32_t(k) * 0x2C9277B5u;
  const double h = flyUnit(u + 1486820090u), c = flyUnit(u + 1176509433u), f = flyUnit(u);
  // The phase is rounded through float so the positions match the phase stored in the block.
  const double a = double(float(phase));
  // floor(8h) + 3 ranges over 3 to 10, giving spins of 0.75 to 2.5 per unit of phase, turning one
  // way or the other by c.
  const double spin = (std::floor(8 * h) + 3) * 0.25 * (c < 0.5 ? 1 : -1);
  const double angle = a * spin + 2 * kPi * f;
  const double radius = speed * (0.62 * c * h + 0.1 + 0.08 * std::sin(0.5 * a + 2 * kPi * c));
  return {float(radius * std::cos(angle)), float(speed * (0.38 * (f - 0.6) + 0.09 * std::sin(0.75 * a + 2 * kPi * h))),
          float(radius * std::sin(angle))};
}

StationBlock stationBlock(float aspect, bool thirds, const StationGauges& gauges, double clock,
                          const StationFlies& flies) {
  StationBlock block{};
  const PumpFigure pump = pumpFigure(clock);
  const auto glow = [&](int j) { return 0.38f + 0.62f * unitClamp(gauges.glows[j]); };
  // Rises from 0 to 1 and back every 4 units of the clock, and is 0 at multiples of 4.
  const double beat = 0.5 - 0.5 * std::cos(2 * kPi * 0.25 * clock);
  const double pulse = std::clamp(1.5 * double(gauges.presence), 0.0, 1.0) * beat;
  const float rows[6][4] = {
      {aspect > 0 ? aspect : 1.0f, thirds ? 1.0f : 0.0f, 0, 0},
      {glow(0), glow(1), glow(2), glow(3)},
      {glow(4), 1, 1, 0.5f + 0.5f * unitClamp(gauges.presence)},
      {0.92f * (0.14f + 0.86f * unitClamp(gauges.leftGlass)), 0.92f * (0.14f + 0.86f * unitClamp(gauges.rightGlass)),
       0, 0},
      {float(pump.figure), float(pump.swing), float(pump.sway), std::isfinite(pulse) ? float(pulse) : 0.0f},
      {float(flies.phase), flies.speed, 0, 0}};
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 4; ++c) block[std::size_t(r * 4 + c)] = rows[r][c];
  }
  // Flies fill the block from float 24, three floats each: 24 + 900 floats, or 3,696 bytes.
  for (int k = 0; k < StationFlies::kCount; ++k) {
    const std::array<float, 3> at = flies.fly(k);
    for (int i = 0; i < 3; ++i) block[std::size_t(24 + 3 * k + i)] = at[i];
  }
  return block;
}

}  // namespace lum
