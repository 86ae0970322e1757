/*
 * Steps a flame and a kettle from the music and gives the screen boxes they are drawn in. The
 * flame's lean is a damped spring, kicked when the low-middle and middle bands jump above their
 * slow level. The kettle's rock and then its steam step over one shared array of 13 values. Each
 * live step cleans its values before it rejects a bad dt, and caps the step at 1/30 s.
 */
#include "painting/scenes/CopperKitchenScene.h"

#include <algorithm>
#include <cmath>

#include "painting/Framing.h"
#include "painting/ThingPlace.h"
#include "painting/scenes/SceneFunctions.h"

namespace lum {
namespace {

using namespace scenes;

constexpr std::uint32_t kKettle = 1, kFlame = 9;
constexpr float kTwoPi = 6.2831853f;
// The bound on the rock's speed, 4 / 0.07: four times the rock's range in each 0.07 s time
// constant of the rock spring.
constexpr float kMostRock = 57.142857f;

bool positiveStep(float dt) { return std::isfinite(dt) && dt > 0.0f; }

// Callers run this before they test dt, so stored values are cleaned even on a frame that does not
// step.
void cleanValues(float* v, int count) {
  for (int k = 0; k < count; ++k) v[k] = keptValue(v[k]);
}

// Takes easeShare's share of the gap, with the rising constant while below the target and the
// falling one otherwise, then holds the result to 0..1.
float eased(float level, float target, float rising, float falling, float h) {
  return std::clamp(level + (target - level) * easeShare(h, level < target ? rising : falling), 0.0f, 1.0f);
}

// The spout's steam: its top, its base and how far it spreads, in the kettle's frame.
struct Steam {
  float top, base, spread, along;
};
// Example: a kettle 1.35 tall gives e = 1, top = min(1.29, 1.05) = 1.05, base = 0.56 and spread =
// 0.49 × 0.169 ≈ 0.083, with the steam at z = -0.45 of its depth.
Steam steamOf(const FramingThing& t) {
  const float e = t.height / 1.35f;
  const float top = std::min(t.height - 0.06f, 1.05f * e), base = 0.52f * e + 0.04f;
  return {top, base, (top - base) * 0.16918235f, -0.45f * t.depth};
}

}  // namespace

// Sevenths come from integer division, so their band counts may differ by one: with 20 bands,
// sevenths 2 to 3 span 40/7 = 5 up to 60/7 = 8, which is bands 5, 6 and 7.
float bandSevenths(std::span<const float> bands, int from, int to) {
  const std::size_t n = bands.size();
  return bandMean(bands, static_cast<std::size_t>(from) * n / 7, static_cast<std::size_t>(to) * n / 7);
}

ScreenBox copperKitchenFlameBox(const Framing& framing, float aspect, float pad) {
  const float c = std::max(framing.things[kFlame].height, 0.01f) / 0.34f;
  return thingScreenBox(framing, kFlame, {-0.07f * c, 0.055f * c, -0.07f * c}, {0.07f * c, 0.235f * c, 0.07f * c},
                        aspect, pad);
}

void copperKitchenFlameLive(float* v, std::uint32_t count, std::span<const float> bands, float dt, const Framing&) {
  if (v == nullptr || count < 7) return;
  cleanValues(v, 7);
  if (!positiveStep(dt)) return;
  // Peaks decay with a 12 s time constant, so a 1/30 s step keeps exp(-1/360) ≈ 0.997 of a peak
  // unless the band is louder.
  const float h = std::min(dt, 1.0f / 30.0f), fade = std::exp(-h / 12.0f);
  const float lowmid = (bandSevenths(bands, 2, 3) + bandSevenths(bands, 3, 4)) / 2;
  const float mid = bandSevenths(bands, 4, 5);
  const float high = (bandSevenths(bands, 5, 6) + bandSevenths(bands, 6, 7)) / 2;
  const float overall = (high + lowmid + mid) / 3;
  v[4] = std::max(fade * v[4], lowmid);
  v[5] = std::max(fade * v[5], mid);
  v[6] = std::max(fade * v[6], high);
  const bool heard = overall > 0.003f;
  // Each band is measured against its own peak, so a quiet track still reaches 1. The 0.003 floor
  // keeps the division finite, and silence gives 0.
  const float a = heard ? std::clamp(lowmid / std::max(0.003f, v[4]), 0.0f, 1.0f) : 0.0f;
  const float b = heard ? std::clamp(mid / std::max(0.003f, v[5]), 0.0f, 1.0f) : 0.0f;
  const float g = heard ? std::clamp(high / std::max(0.003f, v[6]), 0.0f, 1.0f) : 0.0f;
  const float push = (b + a) / 2 - v[3];
  // Only a rise above the slow level drives the lean: to one side when the low-middle ratio leads,
  // to the other when the middle leads. Push is taken before the slow level moves, and the slow
  // level follows with a 0.5 s time constant.
  const float drive = std::max(push, 0.0f) * (a >= b ? 1.0f : -1.0f);
  v[3] += push * (1.0f - std::exp(-2.0f * h));
  // The lean: a spring swinging about 0.67 times a second, damped by 0.35.
  v[1] = std::clamp(v[1] + h * (10.0f * drive - 17.545965f * v[0] - 2.9321532f * v[1]), -4.0f, 4.0f);
  v[0] = std::clamp(v[0] + v[1] * h, -1.0f, 1.0f);
  if (std::abs(v[0]) >= 1.0f) v[1] = 0.0f;
  v[2] = eased(v[2], std::min(1.0f, g), 0.08f, 0.4f, h);
}

ScreenBox copperKitchenKettleBox(const Framing& framing, float aspect, float pad) {
  const Steam s = steamOf(framing.things[kKettle]);
  return thingScreenBox(framing, kKettle, {-0.14f - s.spread, s.base - 0.02f, s.along - 0.14f},
                        {s.spread + 0.21f, s.top + 0.02f, s.along + 0.14f}, aspect, pad);
}

ScreenBox copperKitchenKettleReach(const Framing& framing, float aspect, float pad) {
  const FramingThing& t = framing.things[kKettle];
  const Steam s = steamOf(t);
  const ScreenBox rising =
      thingScreenBox(framing, kKettle, {0.11f - s.spread, s.base + 0.1615f - 0.03f - s.spread, s.along - 0.25f},
                     {s.spread + 0.59f, t.height, s.along + 0.25f}, aspect, pad);
  const ScreenBox whole =
      thingScreenBox(framing, kKettle, {-t.width / 2, 0, -t.depth}, {t.width / 2, t.height, 0}, aspect, pad);
  return boxUnion(boxUnion(copperKitchenKettleBox(framing, aspect, pad), rising), whole);
}

void copperKitchenKettleFullLive(float* v, std::uint32_t count, std::span<const float>, std::int32_t,
                                 std::span<const float> bands, double, bool, bool, float dt, const Framing&) {
  if (v == nullptr || count < 13) return;
  copperKitchenKettleRock(v, count, bands, dt);
  if (positiveStep(dt)) copperKitchenKettleSteam(v, bands, std::min(dt, 1.0f / 30.0f));
}

void copperKitchenKettleRock(float* v, std::uint32_t count, std::span<const float> bands, float dt) {
  if (v == nullptr || count < 13) return;
  cleanValues(v, 13);
  if (!positiveStep(dt)) return;
  const float h = std::min(dt, 1.0f / 30.0f);
  const float bass = (bandSevenths(bands, 0, 1) + bandSevenths(bands, 1, 2)) / 2;
  v[10] = std::max(v[10] * std::exp(-h / 12.0f), bass);
  const float o = bass > 0.003f ? std::clamp(bass / (v[10] < 0.003f ? 0.003f : v[10]), 0.0f, 1.0f) : 0.0f;
  v[2] = eased(v[2], o, 0.15f, 1.5f, h);
  const bool resting = v[2] == 0.0f && v[0] == 0.0f && v[1] == 0.0f;
  // The phase pauses only when amplitude, place and speed are all exactly zero, so a fading swing
  // finishes its motion. The phase wraps into 0..1, one turn every 1.6 s.
  v[9] += resting ? 0.0f : h / 1.6f;
  v[9] -= std::floor(v[9]);
  const float theta = kTwoPi * v[9];
  const float target = v[2] * std::cos(theta), targetSpeed = -kTwoPi * v[2] * std::sin(theta) / 1.6f;
  // 204.08163 = 1/0.07² and 28.571428 = 2/0.07, so this is a critically damped spring with a 0.07
  // s time constant that follows the cosine's place and speed. Its substeps are at most a quarter
  // of that constant: h = 1/30 gives ceil(1.905) = 2 steps.
  const int steps = std::max(1, static_cast<int>(std::ceil(4.0f * h / 0.07f)));
  const float s = h / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) {
    v[1] += s * (204.08163f * (target - v[0]) + 28.571428f * (targetSpeed - v[1]));
    v[0] += v[1] * s;
  }
  v[0] = std::clamp(v[0], -1.0f, 1.0f);
  v[1] = std::clamp(v[1], -kMostRock, kMostRock);
  if (v[2] < 0.0001f && std::abs(v[0]) < 0.0001f && std::abs(v[1]) < 0.0001f) v[0] = v[1] = v[2] = v[9] = 0.0f;
}

// Expects at least 13 values and a positive h and checks neither; copperKitchenKettleFullLive
// supplies both.
void copperKitchenKettleSteam(float* v, std::span<const float> bands, float h) {
  float sum = 0.0f;
  for (int k = 0; k < 7; ++k) sum += bandSevenths(bands, k, k + 1);
  const float b = sum / 7.0f;
  v[12] = std::max(v[12] * std::exp(-h / 12.0f), b);
  const bool heard = b > 0.003f;
  const float l = heard ? std::min(1.0f, b / std::max(0.003f, v[12])) : 0.0f;
  v[3] = eased(v[3], l, 0.35f, 2.5f, h);
  // Phase v[6] advances 0.1 to 0.4 a second with the level and resets once both the input and the
  // level have died. A non-finite phase restarts at 0.
  if (l <= 0.0f && v[3] < 0.001f) {
    v[3] = v[6] = 0.0f;
  } else if (v[3] > 0.0f) {
    v[6] = (std::isfinite(v[6]) ? v[6] : 0.0f) + h * (0.1f + 0.3f * v[3]);
  } else {
    v[6] = 0.0f;
  }
  v[4] = eased(v[4], heard ? 0.35f + 0.65f * l : 0.0f, 0.22f, 0.7f, h);
  v[5] = eased(v[5], heard ? 1.0f : 0.0f, 1.5f, 3.0f, h);
  // Phase v[7] runs at 0.25 to 0.8 a second with the strength. It resets once strength and
  // presence have both fallen below 0.01 in silence.
  if (!heard && v[4] < 0.01f && v[5] < 0.01f) {
    v[4] = v[5] = v[7] = 0.0f;
  } else if (v[5] > 0.0f) {
    v[7] = (std::isfinite(v[7]) ? v[7] : 0.0f) + h * (0.25f + 0.55f * v[4]);
  } else {
    v[7] = 0.0f;
  }
}

}  // namespace lum
