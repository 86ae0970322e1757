#pragma once
// Thirteen hems that follow the shape of the sound wave: thirteen consecutive stretches of the newest samples
// from a rising zero crossing (held still like an oscilloscope's trigger), scaled by a wave size that jumps up at
// once and falls back over 0.6 seconds, and smoothed over 60 milliseconds. At rest every hem stands at 0.52.
#include <array>
#include <span>

namespace lum {

struct LocomotiveHems {
  static constexpr int kHems = 13;
  static constexpr float kRest = 0.52f;

  std::array<float, kHems> hems = {kRest, kRest, kRest, kRest, kRest, kRest, kRest,
                                   kRest, kRest, kRest, kRest, kRest, kRest};
  double waveSize = 0;

  void update(std::span<const float> wave, double dt);

  // Where the thirteen windows of w samples start: the first rising crossing of the wave averaged over w samples,
  // or 0 when there is none.
  static std::size_t trigger(std::span<const double> sums, std::size_t w);
};

}  // namespace lum
