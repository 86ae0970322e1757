/*
 * Steps the carousel once per unpaused frame: the beat clock's advance turns the angle, a loudness
 * follower decides whether music is playing, the band quarters and the melody set the riders and
 * the bounce, and `fillBlock` packs the results for drawing. Every level moves through `ease`,
 * with separate rising and falling time constants.
 */
#include "places/vol7/CarouselState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/common/BusyBoxFrame.h"

namespace lum {
namespace {

constexpr double kTurn = 2 * std::numbers::pi;

// x eases toward `target` with `rise` going up and `fall` going down; the factor in double, applied in float.
void ease(float& x, float target, double dt, double rise, double fall) {
  // With dt 0.016 and rise 0.08 the factor is 1 - exp(-0.2), about 0.18, so x closes about 18% of
  // the gap this frame.
  const double factor = 1 - std::exp(-dt / (target > x ? rise : fall));
  x += (target - x) * static_cast<float>(factor);
}

}  // namespace

float CarouselPeak::follow(double value, double dt) {
  // The peak decays before the max, so a value above the decayed peak becomes the new peak; the
  // floor keeps the ratio finite, and with floor 0.02 a value of 0.01 reads 0.5.
  if (dt > 0) peak *= std::exp(-dt / seconds);
  peak = std::max(floor, std::max(peak, value));
  return static_cast<float>(std::clamp(value / peak, 0.0, 1.0));
}

CarouselState::CarouselState(std::uint32_t seed) {
  // The top 24 bits of the mixed seed, scaled by 2π / 2^24, give each seed its own starting angle
  // in 0..2π.
  angle_ = static_cast<float>(double(murmurFinal(seed) >> 8) * kTurn / 16777216.0);
}

void CarouselState::followQuarters(std::span<const float> bands, double dt) {
  const std::size_t count = bands.size();
  // Integer division sets the edges: with 10 bands they are 0, 2, 5, 7, 10, so the quarters hold
  // 2, 3, 2 and 3 bands; with fewer than 4 bands some quarters are empty and read 0.
  const std::size_t edges[5] = {0, count / 4, count / 2, 3 * count / 4, count};
  for (std::size_t q = 0; q < 4; ++q) {
    double sum = 0;
    for (std::size_t i = edges[q]; i < edges[q + 1]; ++i) {
      if (std::isfinite(bands[i])) sum += std::max(0.0f, bands[i]);
    }
    const std::size_t length = edges[q + 1] - edges[q];
    const double mean = length > 0 ? sum / double(length) : 0.0;
    ease(levels_[q], quarterPeaks_[q].follow(mean, dt), dt, 0.08, 0.3);
  }
}

void CarouselState::followMelody(const CarouselInput& input, double dt) {
  float target = 0.15f * loudness_;
  if (input.melodyVoiced && std::isfinite(input.melodyNote)) {
    if (lastVoiced_) {
      // A note change of 2 or more saturates the motion at 1; a first voiced frame only records
      // the note.
      ease(melodyMotion_, std::min(1.0f, 0.5f * std::fabs(input.melodyNote - lastNote_)), dt, 0.05, 0.5);
    }
    lastNote_ = input.melodyNote;
    target = 0.3f + 0.7f * melodyMotion_;
  }
  lastVoiced_ = input.melodyVoiced;
  ease(bounce_, playing_ > 0.5f ? target : 0.0f, dt, 0.2, 0.8);
}

void CarouselState::step(const CarouselInput& input) {
  if (input.paused) return;
  const double dt = std::isfinite(input.dt) ? std::clamp(input.dt, 0.0, 1.0) : 0.0;
  double advance = 0;
  if (std::isfinite(input.beats)) {
    // The first finite beat value only sets the baseline, so it turns nothing.
    if (haveBeats_) advance = input.beats - lastBeats_;
    lastBeats_ = input.beats;
    haveBeats_ = true;
  }
  // A backward jump, or one of more than 4 beats, turns nothing and adds nothing to the total.
  if (advance < 0 || advance > 4) advance = 0;
  beatTotal_ += advance;

  float heard = 0;
  if (std::isfinite(input.loudness)) {
    const float clamped = std::clamp(input.loudness, 0.0f, 1.0f);
    // Loudness of 0.01 or less counts as silence and leaves the peak to decay.
    if (clamped > 0.01f) heard = loudnessPeak_.follow(clamped, dt);
  }
  ease(loudness_, heard, dt, 0.05, 0.6);
  ease(playing_, loudness_ > 0.08f ? 1.0f : 0.0f, dt, 0.3, 2.0);
  const bool playing = playing_ > 0.5f;
  if (playing) {
    followQuarters(input.bands, dt);
  } else {
    for (float& level : levels_) ease(level, 0.0f, dt, 0.08, 0.3);
  }
  ease(speed_, playing ? 0.6f + 0.4f * loudness_ : 0.0f, dt, 0.8, 1.5);
  // At speed 1, 32 beats add 2π, one full turn; a faster speed turns it further per beat.
  angle_ = std::fmod(angle_ + static_cast<float>(advance * kTurn * speed_ / 32), static_cast<float>(kTurn));
  followMelody(input, dt);
}

void CarouselState::fillBlock(std::span<float, kBlockFloats> block) const {
  std::fill(block.begin() + 3, block.end(), 0.0f);
  block[3] = playing_;
  block[5] = 0.15f + 0.15f * loudness_;
  block[6] = 1.0f;
  block[7] = 0.8f;
  block[8] = angle_;
  block[9] = angle_;
  block[10] = std::clamp(bounce_, 0.0f, 1.0f);
  // The riders take the quarters in the order 2, 0, 1, 3.
  const float riderLevels[4] = {levels_[2], levels_[0], levels_[1], levels_[3]};
  for (int k = 0; k < 4; ++k) {
    block[12 + k] = riderLevels[k];
    // Each rider bobs once every 2 beats, rider k lagging by k quarters of a cycle: at beatTotal 0
    // rider 0 has lift 0 and rider 2 has lift 1.
    const double lift = 0.5 - 0.5 * std::cos(kTurn * (beatTotal_ / 2 - k / 4.0));
    block[16 + 4 * k] = angle_ + static_cast<float>(k * kTurn / 4);
    block[17 + 4 * k] = riderLevels[k] * static_cast<float>(lift);
  }
}

}  // namespace lum
