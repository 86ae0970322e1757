/*
 * Runs a ten-phase derrick cycle on 20 values. The hook lowers, a load rises, swings out and is
 * lowered, then the cart starts its run, the hook rises and the boom swings back. Progress v[1]
 * advances with the beat clock when it is live, and otherwise with the smoothed level. stepPhase
 * moves to the next phase only on a due beat or onset, once progress reaches 0.9 and the swing
 * allows it. Each frame, hangingOf turns phase and progress into a cable end and a boom swing.
 * swingPendulum then swings the load's offsets v[10..13] under the moving boom tip v[14], v[15].
 */
#include "painting/scenes/LaBocaDerrickScene.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "painting/Framing.h"
#include "painting/ThingPlace.h"
#include "painting/scenes/SceneFunctions.h"

namespace lum {
namespace {

using namespace scenes;

constexpr std::uint32_t kQuay = 0, kDerrick = 1;
// Beats each phase takes; progress gains each beat fraction divided by this.
constexpr int kPhaseBeats[10] = {2, 3, 1, 8, 1, 1, 1, 1, 8, 1};
// For load kinds 0..2: the load's height, and how far it may swing across and along while
// confined.
constexpr float kLoadHeight[3] = {0.7f, 0.9f, 0.55f};
constexpr float kLimitAcross[3] = {0.2f, 0.05f, 0.3f};
constexpr float kLimitAlong[3] = {0.35f, 0.4f, 0.5f};
constexpr float kMostCount = 999999.0f;

// The phase is stored as a float and rounded, the kind is truncated, and both are clamped to their
// tables.
int phaseOf(const float* v) { return std::clamp(static_cast<int>(v[0] + 0.5f), 0, 9); }
int kindOf(const float* v) { return std::clamp(static_cast<int>(v[4]), 0, 2); }

// The quay's top and the derrick's foot, and its sizes.
struct Quay {
  float top = 0, foot = 0, width = 0, depth = 0, height = 0;
};
Quay quayOf(const Framing& framing) {
  const FramingThing& d = framing.things[kDerrick];
  return {thingPlace(framing, kQuay).y + framing.things[kQuay].height, thingPlace(framing, kDerrick).y, d.width,
          d.depth, d.height};
}

// Where the hook's cable ends, the swing of the boom, and whether a load hangs and its swing is confined.
struct Hanging {
  float lower = 0, swing = 0;
  bool loaded = false, confined = false;
};
Hanging hangingOf(const float* v, const Quay& quay) {
  const int phase = phaseOf(v);
  const float p = std::clamp(v[1], 0.0f, 1.0f), s = smooth01(p);
  const float a = 0.72f * quay.height, r = kLoadHeight[kindOf(v)], m = quay.top - quay.foot + 0.45f;
  const float t0 = m + 0.35f, u0 = t0 + 1.6f, g0 = a - 1.15f, c = a + 0.8f;
  // -1 swings out with the smoothed progress and -2 swings back. Phases 4 to 7 hold the boom swung
  // out.
  static constexpr float kSwing[10] = {0, 0, 0, -1, 1, 1, 1, 1, -2, 0};  // -1: s, -2: 1 - s
  Hanging h;
  h.swing = kSwing[phase] == -1.0f ? s : kSwing[phase] == -2.0f ? 1.0f - s : kSwing[phase];
  h.loaded = phase >= 1 && phase <= 6;
  h.confined = phase >= 4 && phase <= 6;
  float bottom = 0.0f, hook = u0;
  switch (phase) {
    case 0:
      hook = u0 + (g0 + r + 0.7f - u0) * s;
      break;
    case 1:
      bottom = g0 + (c - g0) * s;
      break;
    case 2:
      bottom = c + (t0 - c) * s;
      break;
    case 3:
    case 4:
      bottom = t0;
      break;
    case 5:
      bottom = t0 + (m + 0.3f - t0) * s;
      break;
    case 6:
      bottom = m + 0.3f - 0.3f * p * p;
      break;
    case 7:
      hook = (r + m + 0.7f) + (u0 - m - r - 0.7f) * s;
      break;
    default:
      break;
  }
  // With a load, the cable ends half the load's height above its bottom; an empty hook's cable
  // ends 0.08 below the hook.
  h.lower = h.loaded ? bottom + 0.5f * r : hook - 0.08f;
  return h;
}

void stepPhase(float* v, bool due) {
  const int phase = phaseOf(v);
  // A blocked move leaves progress where it is, so the next due beat tries again.
  if (!due || v[1] < 0.9f) return;
  const int next = (phase + 1) % 10;
  const int kind = kindOf(v);
  if (next == 1) {
    // A load is picked up only once the empty hook swings within 0.12 of rest, and its motion is
    // then cleared.
    if (std::hypot(v[10], v[11]) > 0.12f) return;
    std::fill(v + 10, v + 14, 0.0f);
  } else if (next == 5) {
    // Phase 5 waits until the swing is inside the kind's limits and the cart is idle.
    if (std::abs(v[10]) > kLimitAcross[kind] || std::abs(v[11]) > kLimitAlong[kind] || v[3] != 0.0f) return;
  } else if (next == 7) {
    v[10] = std::clamp(v[10], -kLimitAcross[kind], kLimitAcross[kind]);
    v[11] = std::clamp(v[11], -kLimitAlong[kind], kLimitAlong[kind]);
    // Offsets are held to the limits and kept in v[16] and v[17], speeds are cleared, and the
    // shake gets a kick of -0.35. v[5] becomes kind + 1 and the cart starts its run.
    v[16] = v[10], v[17] = v[11], v[12] = v[13] = 0.0f;
    v[19] = -0.35f;
    v[5] = v[4] + 1.0f, v[3] = 1.0f;
  } else if (next == 0) {
    // Each new cycle draws its kind from the counter, which wraps to 0 after 999999.
    v[4] = static_cast<float>(laBocaLoadKind(v[6]));
    v[6] = v[6] >= kMostCount ? 0.0f : v[6] + 1.0f;
  }
  v[0] = static_cast<float>(next);
  v[1] = 0.0f;
}

void swingPendulum(float* v, const Hanging& hanging, const Quay& quay, const std::array<float, 2>& target, float h) {
  // 240 substeps a second: h = 0.1 gives 24.
  const int n = std::max(1, static_cast<int>(std::ceil(240.0f * h)));
  const float step = h / static_cast<float>(n);
  const float cable = std::max(0.3f, 0.72f * quay.height + 4.6f - hanging.lower);
  const float w = std::sqrt(9.81f / cable), k = (hanging.loaded ? 0.12f : 0.4f) * w;
  const std::array<float, 2> move{target[0] - v[14], target[1] - v[15]};
  const int kind = kindOf(v);
  const float limits[2] = {kLimitAcross[kind], kLimitAlong[kind]};
  for (int i = 0; i < n; ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      float& offset = v[10 + axis];
      float& speed = v[12 + axis];
      // Damping acts on speed relative to the boom tip. The tip's move this frame is spread over
      // the substeps, and each share is taken off the offset, so the load lags the tip.
      const float relative = speed - move[axis] / h;
      float accel = -w * w * offset - k * relative;
      const float excess = std::abs(offset) - limits[axis];
      // While confined, a wall of 25 per metre past the limit, with extra damping, pushes the load
      // back.
      if (hanging.confined && excess > 0.0f) accel -= std::copysign(1.0f, offset) * 25.0f * excess + 10.0f * relative;
      speed += accel * step;
      offset += speed * step - move[axis] / static_cast<float>(n);
    }
    // The shake: 815.66986 = ω² with ω ≈ 28.56 rad/s, about 4.5 Hz. 19.991955 = 2 × 0.35 × ω gives
    // a damping ratio of 0.35.
    v[19] += step * (-815.66986f * v[18] - 19.991955f * v[19]);
    v[18] += step * v[19];
  }
  const float most = 0.6f * cable, length = std::hypot(v[10], v[11]);
  // The swing's radius is held to 0.6 of the cable's length.
  if (length > most) v[10] *= most / length, v[11] *= most / length;
  v[14] = target[0], v[15] = target[1];
}

void settleShake(float* v) {
  const bool within = std::abs(v[18]) <= 0.05f;
  v[18] = std::clamp(v[18], -0.05f, 0.05f);
  // The shake is zeroed once small, but only if it was already within ±0.05 before the clamp.
  if (within && std::abs(v[18]) < 0.00002f && std::abs(v[19]) < 0.0002f) v[18] = v[19] = 0.0f;
}

void moveCart(float* v, float h) {
  // With v[3] = 1 the cart runs out to 14 at twice the smoothed level a second, then clears v[5]
  // and turns back. With v[3] = 2 it runs back to 0 and idles.
  if (v[3] == 1.0f) {
    v[2] += 2.0f * v[8] * h;
    if (v[2] >= 14.0f) v[2] = 14.0f, v[5] = 0.0f, v[3] = 2.0f;
  } else if (v[3] == 2.0f) {
    v[2] -= 2.0f * v[8] * h;
    if (v[2] <= 0.0f) v[2] = 0.0f, v[3] = 0.0f;
  }
}

}  // namespace

int laBocaLoadKind(float counter) {
  // Hashes the counter into kind 0, 1 or 2; negative counts are treated as 0.
  std::uint32_t b = static_cast<std::uint32_t>(std::max(counter, 0.0f)) * 2654435761u + 2654435769u;
  b ^= b >> 15;
  b *= 2246822519u;
  b ^= b >> 13;
  return static_cast<int>(b % 3u);
}

ScreenBox laBocaDerrickReach(const Framing& framing, float aspect, float pad) {
  // Empty when the derrick is absent; otherwise the boom's sweep joined with the cart's run.
  if (framing.things[kDerrick].present != 1) return {};
  const Quay quay = quayOf(framing);
  const ScreenBox boom =
      thingScreenBox(framing, kDerrick, {-7.0f, 0.0f, -1.0f - 0.5f * quay.depth},
                     {0.5f * quay.width + 0.5f, 0.72f * quay.height + 7.6f, 0.5f * quay.depth + 1.0f}, aspect, pad);
  const float g = quay.top - quay.foot, f = 0.55f * 0.5f * quay.depth - 2.690253f;
  const ScreenBox cart = thingScreenBox(framing, kDerrick, {-6.10729f, g - 0.2f, f - 1.5f},
                                        {-2.1072898f, g + 1.85f, f + 13.0f}, aspect, pad);
  return boxUnion(boom, cart);
}

void laBocaDerrickLive(float* v, std::uint32_t count, std::span<const float> bands, float dt, const Framing& framing) {
  laBocaDerrickFullLive(v, count, {}, 1, bands, 0.0, false, false, dt, framing);
}

void laBocaDerrickFullLive(float* v, std::uint32_t count, std::span<const float>, std::int32_t,
                           std::span<const float> bands, double beat, bool beatLive, bool onset, float dt,
                           const Framing& framing) {
  if (v == nullptr || count < 20) return;
  const float h = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.1f) : 0.0f;
  // Any non-finite value resets the whole state to 0.
  if (!std::all_of(v, v + 20, [](float x) { return std::isfinite(x); })) std::fill(v, v + 20, 0.0f);
  const float level = bands.empty() ? 0.0f : bandMean(bands, 0, bands.size());
  v[9] = std::max(v[9] * std::exp(-h / 20.0f), level);
  // g is the overall level against its 20 s peak. v[8] eases towards g with 0.5 rising and 2
  // falling, snapping to 0 below 0.0002.
  const float g = level > 0.0001f ? std::min(1.0f, level / std::max(0.0001f, v[9])) : 0.0f;
  v[8] = std::min(1.0f, v[8] + (g - v[8]) * easeShare(h, v[8] < g ? 0.5f : 2.0f));
  if (v[8] < 0.0002f) v[8] = 0.0f;
  const float t = std::isfinite(beat) ? static_cast<float>(beat - std::floor(beat)) : 0.0f;
  const float previous = v[7];
  v[7] = t;
  if (g > 0.0001f) {
    // How far the beat clock moved since the last frame, wrapped: from 0.9 to 0.1 gives 0.2.
    float b = t - previous;
    if (b < 0.0f) b += 1.0f;
    const bool beatDriven = beatLive && b > 0.000001f && b < 0.5f;
    const float advance = beatDriven ? b : 2.0f * h * v[8];
    // Example: in phase 3, which takes 8 beats, a quarter beat adds 0.25 / 8 ≈ 0.031 to progress.
    v[1] = std::min(1.0f, v[1] + advance / static_cast<float>(kPhaseBeats[phaseOf(v)]));
    // When beat-driven, a phase is due once the clock wraps past a whole beat, which shows as a
    // drop of more than half.
    stepPhase(v, beatDriven ? previous - 0.5f > t : onset);
  }
  const Quay quay = quayOf(framing);
  const Hanging hanging = hangingOf(v, quay);
  const float psi = 0.93f * hanging.swing;
  // The boom tip lies 4.5 from the pivot, turned by up to 0.93 rad with the swing.
  const std::array<float, 2> target{-4.5f * std::sin(psi), 0.55f * 0.5f * quay.depth - 4.5f * std::cos(psi)};
  // A tip at exactly zero marks an unset state. The tip starts at the target with the load at
  // rest, so the first frame does not jerk.
  if (v[14] == 0.0f && v[15] == 0.0f) {
    v[14] = target[0], v[15] = target[1];
    std::fill(v + 10, v + 14, 0.0f);
  }
  if (h > 0.0f) {
    swingPendulum(v, hanging, quay, target, h);
    settleShake(v);
  }
  // The cart moves only while the music is heard.
  if (g > 0.0001f) moveCart(v, h);
}

}  // namespace lum
