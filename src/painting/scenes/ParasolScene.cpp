/*
 * Steps two live rows from the band levels: a cloud row of 13 values, and a woman row of 23 whose
 * values 10..22 hold a nested cloud row. parasolWomanLive runs parasolCloudsLive on v+10 and then
 * pushes two springs (6 and 7, 8 and 9) with the nested clouds' swirl phase (v[14]) and second
 * swell (v[16]). The boxes scale a fixed figure by the woman's height over 1.626. In the clouds, 1
 * is the drift, 2 the smoothed loudness, 3 the peak, 4 the swirl, 5 and 6 the swells, 7 the slow
 * level, and 8..12 are the gust kind, progress, length, timer and count.
 */
#include "painting/scenes/ParasolScene.h"

#include <algorithm>
#include <cmath>

#include "painting/Framing.h"
#include "painting/ThingPlace.h"
#include "painting/scenes/SceneFunctions.h"

namespace lum {
namespace {

using namespace scenes;

constexpr std::uint32_t kWoman = 1;
constexpr float kTwoPi = 6.2831853f;

bool positiveStep(float dt) { return std::isfinite(dt) && dt > 0.0f; }

// The result lies in [0, period): wrap(-1, 6) is 5.
float wrap(float x, float period) { return x - period * std::floor(x / period); }

float follow(float x, float y, float rise, float fall, float h) {
  // Uses the rise time when moving up and the fall time when moving down.
  return x + (y - x) * easeShare(h, x < y ? rise : fall);
}

// The mean over the finite levels, each raised to 0.
float bandLevel(std::span<const float> bands) {
  float sum = 0.0f;
  int counted = 0;
  for (float b : bands) {
    if (!std::isfinite(b)) continue;
    sum += std::max(b, 0.0f);
    ++counted;
  }
  return counted > 0 ? sum / static_cast<float>(counted) : 0.0f;
}

// The level relative to its decaying peak. Levels at or below 0.003 count as silence.
float loudness(float g, float peak) { return g > 0.003f ? std::min(1.0f, g / std::max(0.003f, peak)) : 0.0f; }

void cloudGusts(float* v, float m, float g, float previousSlow, float h) {
  // A running gust advances its progress by h/length and resets the timer when it finishes.
  if (v[10] > 0.0f && v[9] < 1.0f) {
    v[9] = std::min(1.0f, v[9] + h / v[10]);
    if (v[9] >= 1.0f) v[11] = 0.0f;
    return;
  }
  if (v[10] <= 0.0f) v[9] = 1.0f;
  v[11] = std::min(1000.0f, v[11] + h);
  // A gust needs loudness above 0.35, 4 s since the last gust, and a level above 1.8 times the
  // slow level as it stood before this frame.
  if (m > 0.35f && v[11] >= 4.0f && g > 1.8f * std::max(0.003f, previousSlow)) {
    static constexpr float kLengths[4] = {25.13f, 31.73f, 43.98f, 25.53f};
    const int count = static_cast<int>(std::max(v[12], 0.0f));
    const int kind = count % 4;
    v[8] = static_cast<float>(kind);
    v[9] = 0.0f;
    // Louder gusts are shorter: kind 0 lasts 25.13/6.5 ≈ 3.87 s at m=1 and 25.13/4.81 ≈ 5.22 s at
    // m=0.35.
    v[10] = kLengths[kind] / (6.5f * (0.6f + 0.4f * m));
    // The count wraps at 4096, so the kinds keep cycling 0..3.
    v[12] = static_cast<float>((count + 1) % 4096);
  }
}

void stepSprings(float* v, float t1, float t2, float h) {
  // Uses sub-steps of at most 4 ms: h=1/30 gives 9 steps of about 3.7 ms.
  const int n = std::max(1, static_cast<int>(std::ceil(h / 0.004f)));
  const float s = h / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    // The velocity is updated before the position, which then uses the new velocity. Both springs
    // share the same stiffness and damping.
    v[7] += s * (66.71852f * (t1 - v[6]) - 4.9008846f * v[7]);
    v[6] += s * v[7];
    v[9] += s * (66.71852f * (t2 - v[8]) - 4.9008846f * v[9]);
    v[8] += s * v[9];
  }
}

}  // namespace

ScreenBox cornerBox(const Framing&, float, float) { return {1, 0.0f, 0.0f, 0.01f, 0.01f}; }
ScreenBox wholePictureBox(const Framing&, float, float) { return wholePicture(); }

float parasolWomanScale(const Framing& framing) { return framing.things[kWoman].height / 1.626f; }

ScreenBox parasolWomanBox(const Framing& framing, float aspect, float pad) {
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
  for (int i = 0; i <= 20; ++i) {
    const float s = static_cast<float>(i) / 20.0f;
    // Samples 21 points along a curve, each with a radius whose extent in y and z depends on its
    // angle. The bounds are then padded by 0.04 and scaled.
    const float a = 0.11f + 0.5f * s, b = 1.595f - 0.12f * s - 0.04f * s * s, c = -0.06f + 0.07f * s;
    const float r = 0.075f - 0.04f * s, theta = 0.5f + 1.4f * s;
    const float up = r * std::abs(std::cos(theta)), across = r * std::abs(std::sin(theta));
    x0 = std::min(x0, a), x1 = std::max(x1, a);
    y0 = std::min(y0, b - up), y1 = std::max(y1, b + up);
    z0 = std::min(z0, c - across), z1 = std::max(z1, c + across);
  }
  const float k = parasolWomanScale(framing);
  return thingScreenBox(framing, kWoman, {(x0 - 0.04f) * k, (y0 - 0.04f) * k, (z0 - 0.04f) * k},
                        {(x1 + 0.04f) * k, (y1 + 0.04f) * k, (z1 + 0.04f) * k}, aspect, pad);
}

ScreenBox parasolWomanReach(const Framing& framing, float aspect, float pad) {
  const float k = parasolWomanScale(framing);
  return thingScreenBox(framing, kWoman, {-0.75f * k, -0.15f * k, -0.95f * k}, {1.15f * k, 2.2f * k, 0.65f * k}, aspect,
                        pad);
}

void parasolCloudsLive(float* v, std::uint32_t count, std::span<const float> bands, float dt, const Framing&) {
  if (v == nullptr || count < 13) return;
  for (int k = 0; k < 13; ++k) v[k] = keptValue(v[k]);
  // After cleaning, a bad step leaves the state as it was.
  if (!positiveStep(dt)) return;
  v[0] = 1.0f;
  // The step is capped at 1/30 s, so a long frame cannot overshoot.
  const float h = std::min(dt, 1.0f / 30.0f), g = bandLevel(bands);
  v[3] = std::max(v[3] * std::exp(-h / 12.0f), g);
  const float m = loudness(g, v[3]);
  v[2] = std::clamp(v[2] + (m - v[2]) * easeShare(h, 2.0f), 0.0f, 1.0f);
  // Drifts 20 units a second at full loudness.
  v[1] = wrap(v[1] + h * 20.0f * v[2], 58176.0f);
  v[5] = follow(v[5], m, 1.2f, 2.5f, h);
  // A second follower lags the first, so v[6] eases more slowly than v[5].
  v[6] = follow(v[6], v[5], 1.2f, 2.5f, h);
  v[5] = std::clamp(v[5], 0.0f, 1.0f);
  v[6] = std::clamp(v[6], 0.0f, 1.0f);
  if (v[5] < 0.00001f && v[6] < 0.00001f) v[5] = v[6] = 0.0f;
  // Turns 0.15..0.5 times a second, slowed when v[6] is below 0.05 (half speed at 0.025). It wraps
  // after ten turns.
  v[4] = wrap(v[4] + h * kTwoPi * (0.15f + 0.35f * v[6]) * std::min(1.0f, 20.0f * v[6]), 62.831856f);
  // Kept for the gust test, which compares against the slow level before this frame's update.
  const float previousSlow = v[7];
  v[7] += (g - v[7]) * easeShare(h, 3.0f);
  cloudGusts(v, m, g, previousSlow, h);
}

void parasolWomanLive(float* v, std::uint32_t count, std::span<const float> bands, float dt, const Framing& framing) {
  if (v == nullptr || count < 23) return;
  for (int k = 0; k < 23; ++k) v[k] = keptValue(v[k]);
  if (!positiveStep(dt)) return;
  const float h = std::min(dt, 1.0f / 30.0f), g = bandLevel(bands);
  v[4] = std::max(v[4] * std::exp(-h / 12.0f), g);
  const float m = loudness(g, v[4]);
  v[0] = std::clamp(follow(v[0], m, 0.25f, 1.5f, h), 0.0f, 1.0f);
  if (v[0] < 0.00001f) v[0] = 0.0f;
  // The phase advances only while the follower is on, at 0.5..2 cycles a second.
  if (v[0] > 0.0f) v[3] = wrap(v[3] + h * kTwoPi * (0.5f + 1.5f * v[0]), kTwoPi);
  v[1] = std::clamp(follow(v[1], v[0], 0.45f, 2.5f, h), 0.0f, 1.0f);
  if (v[1] < 0.00001f && v[0] == 0.0f) v[1] = 0.0f;
  if (v[1] > 0.0f) v[5] = wrap(v[5] + h * kTwoPi * (0.8f + 0.6f * v[1]), kTwoPi);
  parasolCloudsLive(v + 10, 13, bands, dt, framing);
  const float phi = v[14], swell = v[16];
  // The first spring is pushed down by the swell, with a wobble from the swirl's third and fourth
  // harmonics.
  const float t1 = -swell * (0.009f + 0.006f * (0.65f * std::sin(3 * phi) + 0.35f * std::sin(4 * phi + 1)));
  const float t2 = swell * 0.0036f * std::sin(5 * phi + 2);
  stepSprings(v, t1, t2, h);
  v[2] = std::abs(v[6]) + std::abs(v[8]) + 0.2f * (std::abs(v[7]) + std::abs(v[9]));
  // Once the swell is gone and the springs are nearly still, they snap to rest.
  if (swell <= 0.0f && v[2] < 0.00001f) std::fill(v + 6, v + 10, 0.0f), v[2] = 0.0f;
}

}  // namespace lum
