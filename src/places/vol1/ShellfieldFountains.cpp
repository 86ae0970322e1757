/*
 * Turns each frame's sound into fountain records. step weighs the samples' level against a slowly
 * sinking peak and, on a beat, asks pickSprays for up to five columns from the bands whose
 * spectral rise most exceeds their own running baseline. start writes each one into the 64-slot
 * ring, and a kick may add one more. previous_, baselines_ and peak_ carry over between calls, so
 * one object must see every frame in order.
 */
#include "places/vol1/ShellfieldFountains.h"

#include <algorithm>
#include <cmath>

#include "os/Log.h"

namespace lum {
namespace {

constexpr std::int32_t kMiddleColumn = 72;
constexpr std::int32_t kLastColumn = 144;
constexpr double kSpacing = 0.2;
constexpr float kFloor = 0.168f;
constexpr float kSpan = 1.512f;

}  // namespace

std::int32_t ShellfieldFountains::cellsAcross(float aspect) {
  // Scales with aspect and is held to 3..72, so a spray's column stays inside 0..144; at 16:9 this
  // is lround(22.75) = 23.
  return std::clamp(static_cast<std::int32_t>(std::lround(aspect * 12.795462864594821)), 3, 72);
}

// Right of the middle column by 0.78125 of cellsAcross: at 16:9, 72 + lround(17.97) = 90.
std::int32_t ShellfieldFountains::kickColumn(float aspect) {
  return std::clamp(kMiddleColumn + static_cast<std::int32_t>(std::lround(0.78125 * cellsAcross(aspect))), 0,
                    kLastColumn);
}

float ShellfieldFountains::draw() {
  // Xorshift on 32 bits; the low 24 bits scaled by 2^-24 give a float in [0, 1) that is
  // represented exactly.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  return static_cast<float>(random_ & 0xFFFFFFu) * 0x1p-24f;
}

void ShellfieldFountains::start(std::int32_t column, const ShellfieldBeat& beat, float strength) {
  ShellfieldFountain& record = records_[next_];
  record.column = static_cast<float>(column + beat.firstColumn);
  record.zero = 0;
  record.row = static_cast<float>(beat.firstRow);
  record.start = beat.placeTime;
  record.strength = strength;
  record.ones[0] = record.ones[1] = record.ones[2] = 1;
  record.seed = draw() * 4096;
  // Wraps after kCount, so the 65th start reuses the first slot whatever its age.
  next_ = (next_ + 1) % kCount;
}

void ShellfieldFountains::step(const ShellfieldBeat& beat) {
  float level = 0;
  for (const float sample : beat.samples) level = std::max(level, std::abs(sample));
  // The peak jumps to a louder frame at once and otherwise sinks by a factor of 0.999872 per call,
  // so r measures this frame against recent loud ones.
  peak_ = std::max(peak_ * 0.999872f, level);
  const float r = level / std::max(0.0001f, peak_);
  const bool heard = level > 0.004f && level > 0.1f * peak_;
  const std::int32_t kick = kickColumn(beat.aspect);
  bool kickTaken = false;
  if (heard && beat.beat && beat.seconds - lastOnset_ > kSpacing) {
    std::array<ShellfieldSpray, kMostSprays> sprays{};
    float largest = 0;
    const std::size_t count = pickSprays(beat.spectrum, beat.nyquist, cellsAcross(beat.aspect), sprays, largest);
    for (std::size_t i = 0; i < count; ++i) {
      const ShellfieldSpray& spray = sprays[i];
      // Strength rises from 0.168 with both the band's share and r: share 0.55 at r = 0.5 gives
      // 0.168 + 0.55 × 0.756 ≈ 0.584, and share 1 at r = 1 gives 1.68.
      const float strength = kFloor + spray.share * (r > 1 ? kSpan : kSpan * std::max(0.0f, r));
      start(spray.column, beat, strength);
      kickTaken = kickTaken || spray.column == kick;
      if (verbose()) {
        logOut("SHELL_PROBE mark=%d t=%.3f spray=%d/%d band=%d share=%.3f column=%d level=%.5f peak=%.5f "
               "strength=%.3f\n",
               beat.probeMark, beat.seconds, static_cast<int>(i + 1), static_cast<int>(count), spray.band,
               spray.share, spray.column, level, peak_, strength);
      }
    }
    // Only a beat that produced sprays restarts the 0.2 s spacing, so an empty onset does not hold
    // back the next one.
    if (count > 0) lastOnset_ = beat.seconds;
  }
  if (heard && beat.kick && beat.seconds - lastKick_ > kSpacing) {
    // A spray already at the kick's column stands in for the kick, yet lastKick_ is still set so
    // kicks keep their own spacing.
    if (!kickTaken) {
      const float strength = r > 1 ? 1.68f : kFloor + kSpan * std::max(0.0f, r);
      start(kick, beat, strength);
      if (verbose()) {
        logOut("SHELL_KICK t=%.3f column=%d level=%.5f peak=%.5f strength=%.3f\n", beat.seconds, kick, level, peak_,
               strength);
      }
    }
    lastKick_ = beat.seconds;
  }
}

void ShellfieldFountains::bandFlux(std::span<const float> spectrum, double nyquist) {
  flux_.fill(0);
  const std::size_t n = spectrum.size();
  // Bin 0 is skipped, and bin k sits at k × nyquist / (n − 1). Only rises between 40 and 8000
  // count, binned by log2(f / 40) into 32 bands, with f = 40 in band 0 and the top clamped into
  // 31.
  for (std::size_t k = 1; k < n; ++k) {
    const double f = static_cast<double>(k) * nyquist / static_cast<double>(n - 1);
    const float rise = spectrum[k] - previous_[k];
    if (f < 40 || f > 8000 || !(rise > 0)) continue;
    const auto band = static_cast<std::int64_t>(32 * std::log2(f / 40) / 7.643856189774724);
    flux_[static_cast<std::size_t>(std::clamp<std::int64_t>(band, 0, 31))] += rise;
  }
}

std::size_t ShellfieldFountains::pickSprays(std::span<const float> spectrum, double nyquist, std::int32_t across,
                                            std::array<ShellfieldSpray, kMostSprays>& sprays, float& largest) {
  largest = 0;
  if (!(nyquist > 0) || spectrum.empty()) return 0;
  // A new spectrum size resets the history to zeros, so that frame's whole spectrum counts as
  // rise.
  if (previous_.size() != spectrum.size()) previous_.assign(spectrum.size(), 0.0f);
  if (baselines_.size() != kBands) baselines_.assign(kBands, 0.0f);
  bandFlux(spectrum, nyquist);
  for (std::size_t b = 0; b < kBands; ++b) {
    // The ratio compares this frame's flux with the baseline of earlier frames, which then moves
    // 12% toward it; 0.0025 keeps a silent band's ratio finite.
    ratios_[b] = flux_[b] / (baselines_[b] + 0.0025f);
    baselines_[b] += (flux_[b] - baselines_[b]) * 0.12f;
    largest = std::max(largest, ratios_[b]);
  }
  std::copy(spectrum.begin(), spectrum.end(), previous_.begin());
  std::size_t count = 0;
  if (!(largest > 0)) return 0;
  const float threshold = 0.55f * largest;
  // A band passed over for a column already chosen is still taken, so that every band is tried at most once.
  std::array<bool, kBands> taken{};
  while (count < kMostSprays) {
    std::int32_t best = -1;
    for (std::int32_t b = 0; b < static_cast<std::int32_t>(kBands); ++b) {
      const auto at = static_cast<std::size_t>(b);
      if (taken[at] || ratios_[at] < threshold) continue;
      if (best < 0 || ratios_[at] >= ratios_[static_cast<std::size_t>(best)]) best = b;
    }
    if (best < 0) break;
    taken[static_cast<std::size_t>(best)] = true;
    // Band 0 maps to +0.484375 and band 31 to −0.484375: with across 23, band 0 lands at 72 +
    // lround(22.28) = 94 and band 31 at 50.
    const double place = (31 - best + 0.5) * 0.03125 - 0.5;
    const std::int32_t column =
        std::clamp(kMiddleColumn + static_cast<std::int32_t>(std::lround(across * 2 * place)), 0, kLastColumn);
    const bool used = std::any_of(sprays.begin(), sprays.begin() + static_cast<std::ptrdiff_t>(count),
                                  [&](const ShellfieldSpray& spray) { return spray.column == column; });
    if (used) continue;
    sprays[count++] = {column, best, ratios_[static_cast<std::size_t>(best)] / largest};
  }
  return count;
}

}  // namespace lum
