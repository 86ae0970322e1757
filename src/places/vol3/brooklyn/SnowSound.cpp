/*
 * Follows the sound from frame to frame. step measures the RMS level and peak of the newest
 * samples and divides the level by a ceiling that decays with an 8 s time constant, so loudness is
 * judged against its own recent loudest; the three band means get the same treatment. It then
 * eases smoothed copies toward those shares, counts quiet and low time, and sets the lull flag.
 * The order matters: smoothLoud follows this frame's relative, and makeFinite runs last so that
 * nothing non-finite is carried into the next frame.
 */
#include "places/vol3/brooklyn/SnowSound.h"

#include <algorithm>
#include <cmath>

#include "hearing/Hearing.h"

namespace lum {
namespace {

float finiteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

float nonNegative(float value) { return std::isfinite(value) && value >= 0 ? value : 0.0f; }

// Moves `value` toward `target` with the time constant for rising or falling.
void follow(float& value, float target, float dt, float rising, float falling) {
  // An exponential approach over dt. For example, with dt 0.1 and tau 1 the value moves 1 − e^−0.1
  // ≈ 9.5% of the gap; the time constant is picked by whether the target lies above or below the
  // value.
  const float tau = target > value ? rising : falling;
  value += (target - value) * (1.0f - std::exp(-dt / tau));
}

// The floor only decides whether to divide; at or below it the share is 0. Because callers first
// raise the ceiling to at least the value, the result is at most 1: a level of 0.2 under a ceiling
// of 0.4 gives 0.5.
float share(float value, float ceiling, float floor) { return ceiling > floor ? value / ceiling : 0.0f; }

}  // namespace

void SnowSound::hearLevel(std::span<const float> wave, float decay) {
  double sum = 0;
  peak = 0;
  for (float sample : wave) {
    // Non-finite samples add nothing to the sum but still count in wave.size() below, so they pull
    // the level down.
    if (!std::isfinite(sample)) continue;
    sum += double(sample) * sample;
    peak = std::max(peak, std::fabs(sample));
  }
  level = wave.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / double(wave.size())));
  // The ceiling shrinks by `decay` each frame and jumps up to any louder level.
  loudCeiling = std::max(decay * loudCeiling, level);
  relative = std::min(1.0f, share(level, loudCeiling, 1e-5f));
}

void SnowSound::hearBands(const FrameUniforms* uniforms, float decay, float dt) {
  // With no uniforms every band is heard as 0, so the ceilings only decay.
  const float heard[3] = {uniforms ? uniforms->low : 0.0f, uniforms ? uniforms->mid : 0.0f,
                          uniforms ? uniforms->high : 0.0f};
  for (int b = 0; b < 3; ++b) {
    bands[b] = nonNegative(heard[b]);
    bandCeilings[b] = std::max(decay * bandCeilings[b], bands[b]);
    relativeBands[b] = share(bands[b], bandCeilings[b], 1e-6f);
  }
  // Bass rises and falls at the same rate; mid and treble rise faster than they fall.
  follow(smoothBass, relativeBands[0], dt, 1.0f, 1.0f);
  follow(smoothMid, relativeBands[1], dt, 0.4f, 2.5f);
  follow(smoothTreble, relativeBands[2], dt, 0.4f, 2.5f);
}

void SnowSound::makeFinite() {
  for (float* value : {&level, &peak, &relative, &smoothLoud, &smoothBass, &smoothMid, &smoothTreble, &quietTime,
                       &lowTime, &bands[0], &bands[1], &bands[2], &bandCeilings[0], &bandCeilings[1],
                       &bandCeilings[2], &relativeBands[0], &relativeBands[1], &relativeBands[2]}) {
    *value = finiteOrZero(*value);
  }
  loudCeiling = finiteOrZero(loudCeiling);
}

void SnowSound::step(std::span<const float> wave, const FrameUniforms* uniforms, float dt) {
  // At 60 frames per second, dt 1/60 gives a decay of about 0.9979 per frame.
  const float decay = std::exp(-dt / 8.0f);
  hearLevel(wave, decay);
  follow(smoothLoud, relative, dt, 1.5f, 3.0f);
  hearBands(uniforms, decay, dt);
  // Any peak above 0.004 resets the quiet time; the 10000 cap keeps it finite.
  quietTime = peak > 0.004f ? 0.0f : std::min(10000.0f, quietTime + dt);
  lowTime = relative < 0.3f ? lowTime + dt : 0.0f;
  // Lull is only ever set here, once 2 s have passed with relative under 0.3; SnowStreet::setOut
  // is what clears it.
  if (lowTime >= 2.0f) lull = true;
  makeFinite();
}

}  // namespace lum
