/*
 * Steps the bay-window rows' live values from the band levels once a frame. The tree's step eases
 * its lights toward a level set by the mean band against a slowly decaying peak, and advances two
 * drifts. It then lets stepTurning set the turning speed and the flash from the beat rate and
 * section read through bayHeard. Arizona gathers the tree's values from their slots into a copy,
 * steps it, scatters it back with the tree lights off, and drives eight band lights, each against
 * its own decaying peak. bayBox joins the window's and the tree's screen boxes.
 */
#include "places/vol8/BayWindow.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "painting/Framing.h"
#include "painting/ThingPlace.h"
#include "places/vol8/FestiveFrame.h"

namespace lum {

// When this is null, stepTurning uses its fallback pace and treats the section as 0.
thread_local const BayHeard* bayHeard = nullptr;

namespace {

constexpr float kPi = 3.14159265f;
constexpr std::uint32_t kTreeValues = 11, kArizonaValues = 27, kLights = 8;
// Where Arizona keeps the tree's values: 0 to 8 in place, the tree's 9 and 10 at 17 and 18.
constexpr std::array<std::uint32_t, kTreeValues> kTreeSlots = {0, 1, 2, 3, 4, 5, 6, 7, 8, 17, 18};

float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }
// fmod keeps the sign of v, so a negative remainder is shifted up one period: wrap(-1, 4096) gives
// 4095.
float wrap(float v, float period) {
  const float r = std::fmod(v, period);
  return r < 0 ? r + period : r;
}

// Negative and non-finite bands count as 0 but still count toward the divisor, so one NaN among
// four bands of 0.4 gives a mean of 0.3.
float meanLevel(std::span<const float> bands) {
  if (bands.empty()) return 0;
  double sum = 0;
  for (float b : bands) sum += std::isfinite(b) ? std::max(0.0f, b) : 0.0f;
  return static_cast<float>(sum / static_cast<double>(bands.size()));
}

void stepTurning(float* v, float x, bool music, float m) {
  const BayHeard* heard = bayHeard;
  const double rate = heard != nullptr ? heard->rate : 0.0;
  const std::int32_t section = heard != nullptr ? heard->section : 0;
  // A finite rate above 0.2 sets the pace to rate x pi/8, capped at rate 4 (pi/2). A rate of 2
  // gives pi/4, the same as the fallback.
  const float pace = rate > 0.2 && std::isfinite(rate) ? static_cast<float>(std::min(rate, 4.0)) * kPi / 8 : kPi / 4;
  // The level over the band peak, clamped to 0.25..1, scales the pace, so quiet music still turns
  // at a quarter of it. Silence targets a stop.
  const float target = music ? std::clamp(m / std::max(0.0001f, v[10]), 0.25f, 1.0f) * pace : 0.0f;
  float r = v[1];
  // Speeding up eases with a 0.9 s time constant. Slowing eases with 1.6 s, but also falls by at
  // least 0.05 per second, and snaps to 0 below 0.003 so the tree comes to rest.
  if (target > r) {
    r += (target - r) * (1 - std::exp(-x / 0.9f));
  } else {
    r += (target - r) * (1 - std::exp(-x / 1.6f));
    r = std::max(target, r - 0.05f * x);
    if (r < 0.003f && target == 0) r = 0;
  }
  v[1] = r;
  v[6] = wrap(v[6] + x * v[1], 2 * kPi);
  v[7] = wrap(v[7] + x * v[1] / 0.024f, 2 * kPi);
  // A section during music sets the flash full and stores the angle at that moment in v[8].
  // Otherwise the flash fades out over three seconds.
  if (music && section != 0) {
    v[2] = 1, v[8] = v[6];
  } else {
    v[2] = std::max(0.0f, v[2] - x / 3);
  }
}

}  // namespace

ScreenBox bayBox(const Framing& framing, float aspect, float pad) {
  const FramingThing& window = framing.things[1];
  const float w = window.width, d = window.depth, h = window.height;
  const ScreenBox a = thingScreenBox(framing, 0, {-(0.5f * w + d), 0.4f, -0.3f - d}, {0.5f * w + d, h, 0.01f}, aspect, pad);
  const ScreenBox b = thingScreenBox(framing, 3, {-1.15f, 0, -1.15f}, {1.15f, 0.5f, 1.15f}, aspect, pad);
  return festiveUnion(a, b);
}

void bayTreeLive(float* v, std::uint32_t count, std::span<const float> bands, float dt, const Framing&) {
  // Non-finite values are zeroed before the dt check, so they are cleaned even on a frame that
  // does not step.
  if (v == nullptr || count < kTreeValues) return;
  for (std::uint32_t k = 0; k < kTreeValues; ++k) v[k] = finiteOr0(v[k]);
  if (!(std::isfinite(dt) && dt > 0)) return;
  const float x = std::min(dt, 0.1f);
  const float m = meanLevel(bands);
  const bool music = m > 0.003f;
  // With music, the light target runs from 0.45 to 0.75: (0.6 + 0.4 x level/peak) x 0.75. A level
  // at half the peak gives 0.6.
  const float target = music ? (0.6f + 0.4f * std::clamp(m / std::max(0.003f, v[10]), 0.0f, 1.0f)) * 0.75f : 0.0f;
  v[0] += (target - v[0]) * (1 - std::exp(-x / (target > v[0] ? 4.0f : 6.0f)));
  if (!music && v[0] < 0.01f) v[0] = 0;
  // n is the lights as a fraction of their full 0.75, so both drifts slow to a stop as the lights
  // fade.
  const float n = v[0] / 0.75f;
  v[3] = wrap(v[3] + x * n * 0.3f, 4096);
  v[4] = wrap(v[4] + x * n * 0.025f, 4096);
  v[5] = 0;
  // The peak decays with a 12 s time constant but never below the current level. stepTurning reads
  // the updated peak.
  v[10] = std::max(v[10] * std::exp(-x / 12), std::max(m, 0.0f));
  stepTurning(v, x, music, m);
}

void bayArizonaLive(float* v, std::uint32_t count, std::span<const float> bands, float dt, const Framing& framing) {
  // With fewer than 27 values, the tree step runs on the buffer as it is (doing nothing below 11),
  // and the tree lights in slot 0 are forced off.
  if (v == nullptr || count < kArizonaValues) {
    bayTreeLive(v, count, bands, dt, framing);
    if (v != nullptr && count >= 1) v[0] = 0;
    return;
  }
  std::array<float, kTreeValues> tree{};
  for (std::uint32_t k = 0; k < kTreeValues; ++k) tree[k] = v[kTreeSlots[k]];
  bayTreeLive(tree.data(), kTreeValues, bands, dt, framing);
  for (std::uint32_t k = 0; k < kTreeValues; ++k) v[kTreeSlots[k]] = tree[k];
  v[0] = 0;
  if (!(std::isfinite(dt) && dt > 0)) return;
  const float x = std::min(dt, 1.0f / 30);
  std::array<float, kLights> level{};
  double sum = 0;
  for (std::size_t k = 0; k < bands.size(); ++k) {
    const float b = std::isfinite(bands[k]) ? std::clamp(bands[k], 0.0f, 1.0f) : 0.0f;
    sum += b;
    // Each band, clamped to 0..1, feeds light k x 8 / size. With 16 bands, bands 0 and 1 feed
    // light 0.
    level[std::min<std::size_t>(kLights - 1, kLights * k / bands.size())] += b;
  }
  const bool music = !bands.empty() && sum / static_cast<double>(bands.size()) > 0.003;
  // With at least 8 bands, dividing by share turns each group's sum into a mean. With fewer, a
  // light gets a raw band and some lights get none.
  const float share = bands.size() >= kLights ? static_cast<float>(bands.size()) / kLights : 1.0f;
  for (std::uint32_t g = 0; g < kLights; ++g) {
    const float l = level[g] / share;
    float& peak = v[19 + g];
    peak = std::isfinite(peak) ? std::max(peak * std::exp(-x / 12), l) : l;
    float target = 0;
    if (music) {
      const float q = l / std::max(0.003f, peak);
      // Below 0.45 of the peak the light is dark, at or above the peak it is full, and it is
      // linear between. A ratio of 0.725 gives 0.5.
      target = q > 1 ? 1.0f : std::clamp((std::max(0.0f, q) - 0.45f) / 0.55f, 0.0f, 1.0f);
    }
    float& light = v[9 + g];
    if (!std::isfinite(light)) light = 0;
    // Lights rise with a 0.04 s time constant and fall with 0.3 s.
    light += (target - light) * (1 - std::exp(-x / (target > light ? 0.04f : 0.3f)));
  }
}

}  // namespace lum
