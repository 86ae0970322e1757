/*
 * Keeps the plunge's 21 values frame to frame: 0 level, 1 its peak, 2..9 wave phases, 10 mood, 11
 * envelope, 12 seed, 13 smoothed level, 14 slow level, 15 peak, 16 heard time, 17 countdown, and
 * 18..20 the swing's angle, speed and last beat phase. Both live entry points run plungeLevel,
 * which ends with plungeEvents, before plungeSwing. The order matters because the swing reads
 * values 13 and 15 from the same frame.
 */
#include "painting/scenes/PlungeScene.h"

#include <algorithm>
#include <cmath>

#include "painting/Framing.h"
#include "painting/ThingPlace.h"
#include "painting/scenes/SceneFunctions.h"

namespace lum {
namespace {

using namespace scenes;

constexpr std::uint32_t kBoard = 1;
constexpr float kMostSwing = 0.349f;
constexpr double kSwingSquared = 19.305794, kSwingRate = 4.375591, kSwingDecay = 0.4;
constexpr double kTwoPi = 6.283185307179586;

bool positiveStep(float dt) { return std::isfinite(dt) && dt > 0.0f; }

struct Levels {
  float mean = 0, largest = 0;
  bool loud = false;
};

// The finite levels, each raised to 0: their mean and whether the largest is above 0.01.
Levels levelsOf(std::span<const float> bands) {
  Levels l;
  int counted = 0;
  float sum = 0;
  for (float b : bands) {
    if (!std::isfinite(b)) continue;
    const float v = std::max(b, 0.0f);
    sum += v, ++counted;
    l.largest = std::max(l.largest, v);
  }
  l.mean = counted > 0 ? sum / static_cast<float>(counted) : 0.0f;
  l.loud = l.largest > 0.01f;
  return l;
}

float swingSize(double angle, double speed) {
  // The amplitude of the damped swing from its angle and speed: angle 0 and speed 1 give 1/4.3756
  // ≈ 0.228.
  const double lead = (kSwingDecay * angle + speed) / kSwingRate;
  return static_cast<float>(std::sqrt(angle * angle + lead * lead));
}

// The seed of a plunge, from the levels and the seed before.
float plungeSeed(float level, float mood, float seed) {
  // Folds level plus mood into 0..65535, adds the previous seed, mixes by multiplying and adding
  // in wrapping 32-bit arithmetic, and keeps 16 bits plus 1, giving 1..65536.
  const double k = std::floor(std::fmod((static_cast<double>(level) + mood) * 1000000.0, 65536.0));
  const auto s = static_cast<std::uint32_t>(std::clamp(std::fmod(k + seed, 65536.0), 0.0, 65536.0));
  const std::uint32_t mixed = s * 12996205u + 12345u;
  return static_cast<float>(((mixed >> 8) % 65536u) + 1u);
}

float plungeEnvelope(float countdown) {
  if (countdown <= 0.0f) return 0.0f;
  // The countdown starts at 1.05, so `since` is the time since firing.
  const float since = 1.05f - countdown;
  if (since < 0.1f) return since / 0.1f;
  // Ramps up over 0.1 s, holds at 1 until 0.25 s, then falls as q² to 0 at 1.05 s; at 0.65 s,
  // q=0.5 gives 0.25.
  const float q = (since - 0.25f) / -0.8f + 1.0f;
  return q >= 1.0f ? 1.0f : (q > 0.0f ? q * q : 0.0f);
}

}  // namespace

ScreenBox plungeLiveBox(const Framing& framing, float aspect, float pad) {
  const FramingThing& t = framing.things[kBoard];
  const float d = 0.3f * t.width;
  const float c = t.height > 0.229f ? t.height - 0.229f + 0.0155575f : 0.0155575f;
  constexpr float r = 0.11438256f;
  return thingScreenBox(framing, kBoard, {-r - d, c - r, -t.depth / 2}, {d + r, c + r, t.depth / 2}, aspect, pad);
}

ScreenBox plungeLiveReach(const Framing&, float, float) { return wholePicture(); }

void plungeLive(float* v, std::uint32_t count, std::span<const float> bands, float dt, const Framing&) {
  if (v == nullptr || count < 21) return;
  // No beat is given, so the swing only decays.
  plungeLevel(v, bands, dt);
  plungeSwing(v, bands, 0.0, false, dt);
}

void plungeFullLive(float* v, std::uint32_t count, std::span<const float>, std::int32_t, std::span<const float> bands,
                    double beat, bool beatLive, bool, float dt, const Framing&) {
  if (v == nullptr || count < 21) return;
  plungeLevel(v, bands, dt);
  plungeSwing(v, bands, beat, beatLive, dt);
}

void plungeWavePhases(float* phases, float dt) {
  static constexpr double kRates[4] = {5.852044, 8.277151, 11.711936, 16.598639};
  const double h = std::min(static_cast<double>(dt), 1.0 / 30.0);
  for (int i = 0; i < 8; ++i) {
    // The pairs share four rates and run backward. Wrapping keeps them in [0, 2π): 0.1 - 5.85/30 =
    // -0.095 becomes about 6.188.
    double p = static_cast<double>(phases[i]) - kRates[i / 2] * h;
    p = std::fmod(p, kTwoPi);
    if (p < 0) p += kTwoPi;
    phases[i] = static_cast<float>(p);
  }
}

void plungeLevel(float* v, std::span<const float> bands, float dt) {
  float f = std::clamp(keptValue(v[0]), 0.0f, 1.0f);
  float e = std::max(keptValue(v[1]), 0.0f);
  // isnormal also rejects subnormal steps.
  if (std::isnormal(dt) && dt > 0.0f) {
    const Levels l = levelsOf(bands);
    const float h = std::min(dt, 1.0f / 30.0f);
    e = std::max(e * std::exp(-h / 6.0f), l.mean);
    if (l.loud) {
      const float r = std::clamp(l.mean / std::max(0.005f, e), 0.0f, 1.0f);
      // The level rises toward r at up to full scale in 0.35 s and falls 1 per second: from 0
      // toward 0.5, one 1/30 s frame gives 0.095.
      f = f < r ? std::min(f + h / 0.35f, r) : std::max(f - h, r);
    } else {
      f = std::max(f - h, 0.0f);
    }
    f = std::clamp(f, 0.0f, 1.0f);
  }
  float phases[8];
  for (int i = 0; i < 8; ++i) phases[i] = keptValue(v[2 + i]);
  if (f > 0.0f && positiveStep(dt)) plungeWavePhases(phases, dt);
  v[0] = f;
  v[1] = f > 0.0f ? e : 0.0f;
  // While the level is 0, the peak and phases are cleared, so the waves restart from phase 0.
  for (int i = 0; i < 8; ++i) v[2 + i] = f > 0.0f ? phases[i] : 0.0f;
  plungeEvents(v, bands, dt);
}

void plungeEvents(float* v, std::span<const float> bands, float dt) {
  const float level = std::max(keptValue(v[13]), 0.0f);
  float slow = std::max(keptValue(v[14]), 0.0f), peak = std::max(keptValue(v[15]), 0.0f);
  float heard = std::clamp(keptValue(v[16]), 0.0f, 4.0f), countdown = std::clamp(keptValue(v[17]), 0.0f, 1.05f);
  float seed = std::clamp(keptValue(v[12]), 0.0f, 65536.0f), mood = keptValue(v[10]);
  float smoothed = level;
  if (positiveStep(dt)) {
    const Levels l = levelsOf(bands);
    const float c = l.loud ? l.mean : 0.0f, h = std::min(dt, 1.0f / 30.0f);
    smoothed = level + (c - level) * easeShare(h, level < c ? 0.7f : 0.6f);
    countdown = std::max(countdown - h, 0.0f);
    if (l.loud) {
      // The slow level follows quickly (0.5 s) during the first 4 s heard, then slowly (6 s).
      slow += (l.mean - slow) * easeShare(h, heard < 4.0f ? 0.5f : 6.0f);
      heard = std::min(4.0f, heard + h);
      peak = std::max(peak * std::exp(-h / 30.0f), smoothed);
      mood += 0.04f * h * std::clamp(smoothed / std::max(0.005f, peak), 0.0f, 1.0f);
      // Steady means the level grew by no more than 5% of itself per second this frame.
      const bool steady = smoothed - level <= 0.05f * smoothed * h;
      if (heard >= 4.0f && countdown <= 0.0f && steady && smoothed > 1.1f * slow && smoothed >= 0.7f * peak) {
        seed = plungeSeed(smoothed, mood, seed);
        countdown = 1.05f;
      }
    } else {
      heard = std::max(heard - h, 0.0f);
      // Once up to 4 s of silence drains the heard time, the slow level and peak are forgotten.
      if (heard <= 0.0f) slow = peak = 0.0f;
    }
  }
  v[10] = mood, v[12] = seed;
  v[13] = smoothed < 0.0001f ? 0.0f : smoothed;
  v[14] = slow, v[15] = peak, v[16] = heard, v[17] = countdown;
  v[11] = plungeEnvelope(countdown);
}

void plungeSwing(float* v, std::span<const float> bands, double beat, bool beatLive, float dt) {
  const float angle = std::clamp(keptValue(v[18]), -kMostSwing, kMostSwing);
  const float last = std::clamp(keptValue(v[20]), 0.0f, 1.0f), speed = keptValue(v[19]);
  if (!positiveStep(dt)) {
    // With a bad step the clamped values are written back unchanged.
    v[18] = angle, v[19] = speed, v[20] = last;
    return;
  }
  const double h = std::min(static_cast<double>(dt), 1.0 / 30.0);
  const double k = std::exp(-kSwingDecay * h), c = std::cos(kSwingRate * h), s = std::sin(kSwingRate * h);
  double a = k * (angle * c + ((kSwingDecay * angle + speed) / kSwingRate) * s);
  // This is the exact solution of x'' + 0.8x' + 19.3058x = 0 over h, so the swing does not drift
  // with frame rate.
  double w = k * (speed * c - ((kSwingSquared * angle + kSwingDecay * speed) / kSwingRate) * s);
  float p = 0.0f;
  // Outside loud, live beats, p is stored as 0, so the first beat frame after that cannot kick.
  if (!bands.empty() && levelsOf(bands).loud && beatLive) {
    p = std::isfinite(beat) ? static_cast<float>(beat - std::floor(beat)) : 0.0f;
    // A kick happens when the phase wraps: last 0.95 then p 0.03 gives 0.45 > 0.03.
    if (last - 0.5f > p) {
      const float strength = std::clamp(keptValue(v[13]) / std::max(0.005f, keptValue(v[15])), 0.0f, 1.0f);
      // The kick goes along the current motion. From rest it pushes against the angle, toward
      // centre.
      const double way = w != 0.0 ? (w > 0 ? 1.0 : -1.0) : (a > 0 ? -1.0 : 1.0);
      w += 0.45 * strength * way;
      if (swingSize(a, w) > kMostSwing) {
        const double lead = kSwingDecay * a + w;
        // Solves for the speed whose amplitude is exactly 0.349 (0.121801 = 0.349²), keeping the
        // direction of the lead term.
        w = -kSwingDecay * a + std::sqrt(std::max(0.0, 0.121801 - a * a)) * (lead >= 0 ? kSwingRate : -kSwingRate);
      }
    }
  }
  // Below 0.003 of amplitude the swing comes to rest.
  if (swingSize(a, w) < 0.003f) a = w = 0.0;
  v[18] = std::clamp(static_cast<float>(a), -kMostSwing, kMostSwing);
  v[19] = static_cast<float>(w);
  v[20] = p;
}

}  // namespace lum
