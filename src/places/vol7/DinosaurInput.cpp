/*
 * Turns a frame's hearing into a `DinosaurInput`: band thirds and the centroid come from the band
 * levels, peak and RMS from the wave samples, and the rest is copied through, with absent bands or
 * onset data read as zero.
 */
#include "places/vol7/DinosaurInput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"

namespace lum {
namespace {

void addLoudness(std::span<const float> samples, DinosaurInput& input) {
  double squares = 0;
  std::size_t counted = 0;
  for (const float sample : samples) {
    if (!std::isfinite(sample)) continue;
    // Non-finite samples are left out of both the peak and the RMS; with no finite samples the RMS
    // is 0.
    input.peak = std::max(input.peak, std::fabs(sample));
    squares += double(sample) * sample;
    ++counted;
  }
  input.rms = counted ? float(std::sqrt(squares / double(counted))) : 0.0f;
}

float centroidOf(std::span<const float> bands) {
  if (bands.size() < 2) return 0;
  double weighted = 0;
  double total = 0;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const double w = std::isfinite(bands[i]) ? std::max(0.0f, bands[i]) : 0.0;
    weighted += double(i) * w;
    total += w;
  }
  // The weighted band index divided by the last index: with 5 bands and all weight on band 3 this
  // gives 3 / 4 = 0.75. Fewer than 2 bands, or a total weight near zero, gives 0.
  return total > 0.000001 ? float(weighted / (total * double(bands.size() - 1))) : 0.0f;
}

}  // namespace

std::array<float, 3> bandThirds(std::span<const float> bands) {
  std::array<float, 3> sums{};
  const std::int32_t n = static_cast<std::int32_t>(bands.size());
  if (n < 3) return sums;
  const std::int32_t e = n / 3;
  // With n = 10, e = 3: bands 0–2 and 3–5 fill the first two thirds, and bands 6–9 fill the top
  // third (i / e of 3 clamps to 2), which is still divided by 3.
  for (std::int32_t i = 0; i < n; ++i) sums[std::size_t(std::min(i / e, 2))] += bands[std::size_t(i)];
  for (float& sum : sums) sum /= float(e);
  return sums;
}

DinosaurInput DinosaurInput::fromHearing(const Hearing& hearing) {
  DinosaurInput input;
  input.dt = float(hearing.dt);
  input.paused = hearing.paused;
  const std::span<const float> bands =
      hearing.bands ? std::span<const float>(hearing.bands, hearing.bandCount) : std::span<const float>();
  const std::array<float, 3> thirds = bandThirds(bands);
  input.low = thirds[0];
  input.mid = thirds[1];
  input.high = thirds[2];
  addLoudness(hearing.wave, input);
  input.kick = hearing.kick;
  // Without onset data there is no onset, and the kick strength is 0.
  input.midHighOnset = hearing.heard && hearing.heard->mid;
  input.kickStrength = hearing.heard ? hearing.heard->kickStrength : 0.0f;
  input.beats = hearing.beats;
  input.section = hearing.section;
  input.melodyVoiced = hearing.melodyVoiced;
  input.melodyNote = hearing.melodyNote;
  input.centroid = centroidOf(bands);
  return input;
}

}  // namespace lum
