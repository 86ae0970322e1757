/*
 * Drives the workshop's moving parts. While a hearing runs, workshopHeard points at a record
 * holding the world and that frame's music. workshopLive is called with the frame's bands and dt;
 * it steps the world from that record and the band thirds, then writes sixteen values. step eases
 * each level toward a target with separate rise and fall times, scales each band by a slowly
 * decaying peak, and derives the strokes from the beat count.
 */
#include "places/vol8/WorkshopWorld.h"

#include <algorithm>
#include <cmath>

#include "places/vol8/FestiveFrame.h"

namespace lum {

// One pointer per thread. It is null outside a hearing, and then workshopLive does nothing.
thread_local const WorkshopHeard* workshopHeard = nullptr;

namespace {

constexpr float kTwoPi = 6.2831853f;

float rise(float t) {
  const float u = std::clamp(t, 0.0f, 1.0f);
  // A smoothstep on [0, 1]: 0.25 gives 0.15625 and 0.5 gives 0.5.
  return u * u * (3 - 2 * u);
}

void follow(float& value, float target, float h, float rising, float falling) {
  // Exponential easing, with the rise or fall time chosen by direction: h 0.1 with a time of 0.1
  // closes about 63% of the gap.
  value += (target - value) * (1 - std::exp(-h / (value < target ? rising : falling)));
}

float levelOf(float value, float& peak, float h, bool music) {
  if (!music) return 0;
  const float v = std::isfinite(value) ? std::max(value, 0.0f) : 0.0f;
  // The peak decays with an 8 s time constant but never drops below 0.0001, so the division is
  // always defined. Without music the peak holds still.
  peak = std::max({v, peak * std::exp(-h / 8), 0.0001f});
  return std::clamp(v / peak, 0.0f, 1.0f);
}

// Over a cycle u in [0, 1): 0 until 0.04, up to 1 by 0.55, held until 0.82, back to 0 at 1.
float pulse(float u) { return u >= 0.82f ? 1 - rise((u - 0.82f) / 0.18f) : rise((u - 0.04f) / 0.51f); }

void turn(float& angle, float speed, float h) { angle = std::fmod(angle + speed * h, kTwoPi); }

}  // namespace

void WorkshopWorld::step(float dt, double beats, double rate, float loudness, float low, float mid, float high,
                         bool melody, float note) {
  if (!(std::isfinite(dt) && dt > 0)) return;
  // A stall longer than 0.25 s advances as 0.25 s; a dt that is non-finite or not positive changes
  // nothing.
  const float h = std::min(dt, 0.25f);
  const float x = std::isfinite(loudness) && loudness >= 0 ? loudness : 0.0f;
  music = x > 0.004f;
  loudPeak = std::max({x, loudPeak * std::exp(-h / 8), 0.0001f});
  follow(grindstone, music ? std::clamp(x / loudPeak, 0.0f, 1.0f) : 0.0f, h, 0.15f, 0.8f);
  follow(lathe, levelOf(low, lowPeak, h, music), h, 0.1f, 0.6f);
  follow(saw, levelOf(mid, midPeak, h, music), h, 0.1f, 0.6f);
  follow(needle, levelOf(high, highPeak, h, music), h, 0.08f, 0.5f);
  const bool beating = music && rate > 0 && std::isfinite(beats);
  follow(envelope, beating ? 0.35f + 0.65f * grindstone : 0.0f, h, 0.4f, 0.8f);
  if (std::isfinite(beats)) {
    const double c = std::max(beats, 0.0);
    // A two-beat cycle: a is its phase, and b is the same phase one beat later.
    const auto p = static_cast<float>(std::fmod(c, 2.0));
    const float a = p / 2, b = std::fmod(p + 1, 2.0f) / 2;
    strokeA = envelope * pulse(a);
    strokeB = envelope * pulse(b);
    // strokeC rises from 0.04 to 0.42 of the cycle and falls from 0.56 to 0.94.
    strokeC = envelope * (a >= 0.5f ? 1 - rise((a - 0.56f) / 0.38f) : rise((a - 0.04f) / 0.38f));
    const auto r = static_cast<float>(std::fmod(c, 8.0) / 8);
    // barSwell spans eight beats, rising over the first three and falling from beat four to beat
    // seven.
    barSwell = envelope * (r >= 0.5f ? 1 - rise((r - 0.5f) / 0.375f) : rise(r / 0.375f));
    // strike is full from 0.56 of the cycle until the cycle wraps, and gone by 0.06. It reaches
    // full scale once envelope is 0.25. Without finite beats, every stroke keeps its last value.
    strike = std::min(1.0f, 4 * envelope) * (a >= 0.5f ? rise((a - 0.5f) / 0.06f) : 1 - rise(a / 0.06f));
  }
  turn(latheAngle, 14 * lathe, h);
  turn(sawAngle, 9 * saw, h);
  turn(needleAngle, 30 * needle, h);
  turn(needleTurn, 16 * needle, h);
  turn(grindstoneAngle, 5 * grindstone, h);
  // The lights' clock runs only while music plays, and wraps at 512.
  if (music) lightsClock = std::fmod(lightsClock + (0.04f + 0.26f * grindstone) * h, 512.0f);
  follow(northernLights, music ? 0.3f + 0.7f * grindstone : 0.0f, h, 2, 5);
  float without = 1;
  if (music && melody && std::isfinite(note) && note > 0) {
    // Notes 48 to 72 map onto 0 to 1, clamped, and are eased at a rate of 4 a second: note 60
    // targets 0.5.
    melodyPlace += (std::clamp((note - 48) / 24, 0.0f, 1.0f) - melodyPlace) * (1 - std::exp(-4 * h));
    without = 0;
  }
  follow(withoutMelody, without, h, 0.15f, 0.3f);
}

void WorkshopWorld::writeValues(std::int32_t days, std::uint32_t variant, float* values, std::uint32_t count) const {
  if (values == nullptr || count == 0) return;
  // Slot k of values takes out[k]. Days go out clamped to 0..366 and the variant to 1..4095.
  const float out[16] = {strokeA,
                         strokeB,
                         latheAngle,
                         sawAngle,
                         needleAngle,
                         melodyPlace,
                         withoutMelody,
                         std::clamp(strokeC, 0.0f, 1.0f),
                         std::clamp(strike, 0.0f, 1.0f),
                         needleTurn,
                         grindstoneAngle,
                         lightsClock,
                         std::clamp(northernLights, 0.0f, 1.0f),
                         static_cast<float>(std::clamp(days, 0, 366)),
                         static_cast<float>(std::clamp<std::uint32_t>(variant, 1, 4095)),
                         std::clamp(barSwell, 0.0f, 1.0f)};
  // Only the first min(count, 16) slots are written, and the rest are left as they were.
  // Non-finite values go out as 0.
  for (std::uint32_t k = 0; k < std::min<std::uint32_t>(count, 16); ++k) values[k] = std::isfinite(out[k]) ? out[k] : 0;
}

void workshopLive(float* values, std::uint32_t count, std::span<const float> bands, float dt, const Framing&) {
  const WorkshopHeard* heard = workshopHeard;
  if (values == nullptr || heard == nullptr || heard->world == nullptr) return;
  // ran is mutable, so it can be set through the const record.
  heard->ran = true;
  const BandThirds thirds = bandThirds(bands, false);
  // A non-finite dt is passed as 0, which step ignores.
  heard->world->step(std::isfinite(dt) ? dt : 0.0f, heard->beats, heard->rate, heard->loudness, thirds.low, thirds.mid,
                     thirds.high, heard->melody, heard->note);
  heard->world->writeValues(heard->days, heard->variant, values, count);
}

}  // namespace lum
