/*
 * Computes the Spanish lace painting's screen boxes and steps its live values. Each box function
 * turns a thing's size into world extents around its place, asks the framing's camera for a screen
 * box and joins the parts with boxUnion. The fan's step rebuilds a FanContext from the framing
 * every frame, searches for the widest wedge that stays on the table and clear of the candle, and
 * eases the open amount from attack measures of the band level. The top's step keeps its whole
 * motion in an array of 18 values, so the caller must hand back the same array each frame.
 */
#include "painting/scenes/SpanishLaceScene.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "painting/Framing.h"
#include "painting/ThingPlace.h"
#include "painting/scenes/CopperKitchenScene.h"
#include "painting/scenes/SceneFunctions.h"

namespace lum {
namespace {

using namespace scenes;

constexpr std::uint32_t kTable = 1, kCandle = 2, kFan = 3, kLit = 4, kOtherCandle = 8, kTop = 11;
constexpr float kTwoPi = 6.2831853f;
constexpr float kRadians = 0.017453292f;
constexpr float kWidestOpening = 1.1301f;

bool positiveStep(float dt) { return std::isfinite(dt) && dt > 0.0f; }
bool shown(const Framing& framing, std::uint32_t i) { return thingPlace(framing, i).shown == 1; }
// Brings an angle into 0..2π from either side; -1 becomes about 5.283.
float wrap(float x) { return x - kTwoPi * std::floor(x / kTwoPi); }

// The mean of the finite levels clamped to 0..1, summed in double precision; 0 when there is none.
float clippedLevel(std::span<const float> bands) {
  double sum = 0;
  int counted = 0;
  for (float b : bands) {
    if (!std::isfinite(b)) continue;
    sum += std::clamp(b, 0.0f, 1.0f);
    ++counted;
  }
  return counted > 0 ? static_cast<float>(sum / counted) : 0.0f;
}

// Rising uses the rise time and falling the fall time; from 0 toward 1 with rise 0.08 and h 0.08,
// x becomes about 0.632.
float follow(float x, float y, float rise, float fall, float h) {
  return x + (y - x) * easeShare(h, x < y ? rise : fall);
}

// A box of thing `i` along the world's axes, whatever the thing's turn.
ScreenBox unturnedBox(const Framing& framing, std::uint32_t i, const std::array<float, 3>& low,
                      const std::array<float, 3>& high, float aspect, float pad) {
  const ThingPlace p = thingPlace(framing, i);
  // A thing that is absent or hidden gives an empty box, which boxUnion then ignores.
  if (framing.things[i].present != 1 || p.shown != 1) return {};
  return worldScreenBox(framing, {p.x + low[0], p.y + low[1], p.z + low[2]},
                        {p.x + high[0], p.y + high[1], p.z + high[2]}, aspect, pad);
}

// The fan's measures in world units and radians, taken once per call so the wedge tests share
// them; the table's half sizes are inset by 0.015 and the candle's radius grown by 0.015, leaving
// a margin on both.
struct FanContext {
  float length, closed;
  float pivotX, pivotZ, turn;
  bool tableShown, candleShown;
  ThingPlace table, candle;
  float tableTurn, halfX, halfZ, candleRadius;
};

FanContext fanContext(const Framing& framing) {
  const FramingThing& fan = framing.things[kFan];
  const float length = std::max(0.02f, fan.width);
  // Two ribs of this length with half-angle θ are 2·length·sinθ apart at the tip, so θ =
  // asin(depth / 2·length); depth 0.02 and length 0.2 give about 0.05 rad, raised to at least
  // 0.03.
  const float closed = std::max(std::asin(std::clamp(fan.depth / (2 * std::max(length, 0.0001f)), 0.0f, 1.0f)), 0.03f);
  const ThingPlace place = thingPlace(framing, kFan);
  const float turn = place.turn * kRadians;
  const ThingPlace table = thingPlace(framing, kTable), candle = thingPlace(framing, kCandle);
  const FramingThing& t = framing.things[kTable];
  const FramingThing& c = framing.things[kCandle];
  return {length,
          closed,
          place.x - length / 2 * std::cos(turn),
          place.z - length / 2 * std::sin(turn),
          turn,
          table.shown == 1,
          candle.shown == 1,
          table,
          candle,
          table.turn * kRadians,
          0.5f * t.width - 0.015f,
          0.5f * t.depth - 0.015f,
          0.5f * std::max(c.width, c.depth) + 0.015f};
}

// Samples 25 angles across the wedge and, on each, the pivot, the middle and the tip; each point
// is turned into the table's own axes, and any point past an inset half size fails the test.
bool onTable(const FanContext& f, float offset, float half) {
  for (int i = 0; i <= 24; ++i) {
    const float angle = f.turn + offset - half + 2 * half * static_cast<float>(i) / 24.0f;
    for (float reach : {0.0f, f.length / 2, f.length}) {
      const float dx = f.pivotX + reach * std::cos(angle) - f.table.x,
                  dz = f.pivotZ + reach * std::sin(angle) - f.table.z;
      const float u = dx * std::cos(f.tableTurn) + dz * std::sin(f.tableTurn);
      const float v = -dx * std::sin(f.tableTurn) + dz * std::cos(f.tableTurn);
      if (std::abs(u) > f.halfX || std::abs(v) > f.halfZ) return false;
    }
  }
  return true;
}

// The candle's centre is put in the fan's axes; inside the wedge's angles it must lie beyond the
// tip by its radius, otherwise its distance to the nearer edge rib, found by clamping its
// projection to 0..length, must be at least its radius.
bool offCandle(const FanContext& f, float offset, float half) {
  const float rx = f.candle.x - f.pivotX, rz = f.candle.z - f.pivotZ;
  const float along = rx * std::cos(f.turn) + rz * std::sin(f.turn),
              across = -rx * std::sin(f.turn) + rz * std::cos(f.turn);
  const float distance = std::hypot(along, across), angle = std::atan2(across, along);
  if (angle >= offset - half && angle <= offset + half) return f.candleRadius <= std::max(0.0f, distance - f.length);
  const float upper = offset + half, lower = offset - half;
  const float edge = std::abs(angle - upper) < std::abs(angle - lower) ? upper : lower;
  const float t = std::clamp(along * std::cos(edge) + across * std::sin(edge), 0.0f, f.length);
  return std::hypot(along - t * std::cos(edge), across - t * std::sin(edge)) >= f.candleRadius;
}

bool wedgeClear(const FanContext& f, float half, float side) {
  // The wedge runs from offset - half to offset + half, so one edge stays at -side·closed where
  // the closed fan lies and the other opens toward `side`; at half = closed the offset is 0 and
  // the wedge is the closed fan.
  const float offset = side * (half - f.closed);
  if (f.tableShown && !onTable(f, offset, half)) return false;
  return !f.candleShown || offCandle(f, offset, half);
}

// Widens the half-angle by 0.01 rad from the closed fan until it passes kWidestOpening or the
// wedge first collides, keeping the last clear value; when even the closed wedge collides, the
// closed half-angle is returned.
float widestClear(const FanContext& f, float side) {
  float best = f.closed;
  if (f.closed > kWidestOpening) return best;
  for (int step = 0;; ++step) {
    const float half = f.closed + 0.01f * static_cast<float>(step);
    if (half > kWidestOpening || !wedgeClear(f, half, side)) break;
    best = half;
  }
  return best;
}

// The top's height over all its tilts, with its rounded tip and its rings, in the thing's units.
float topReachHeight(float sx, float sy) {
  static constexpr float kRings[8][2] = {{0.006f, 0.004f}, {0.022f, 0.015f}, {0.057f, 0.045f}, {0.087f, 0.063f},
                                         {0.109f, 0.06f},  {0.127f, 0.043f}, {0.134f, 0.01f},  {0.147f, 0.01f}};
  // Over 129 tilts from 0 to 1.45 rad, each profile row is scaled by sy and sx, tipped by the
  // tilt, and the span from lowest to highest point is kept; the box height is the largest span.
  float tallest = 0.0f;
  for (int i = 0; i <= 128; ++i) {
    const float tilt = 1.45f * static_cast<float>(i) / 128.0f, c = std::cos(tilt), s = std::sin(tilt);
    const float tip = std::sqrt((sy * c) * (sy * c) + (sx * s) * (sx * s));
    float lowest = std::min(0.0f, 0.003f * (sy - tip)), highest = -1e9f;
    for (const auto& ring : kRings) {
      const float h = ring[0] * sy, r = ring[1] * sx;
      lowest = std::min(lowest, 0.003f * sy + h * c - r * s);
      highest = std::max(highest, 0.003f * sy + h * c + r * s);
    }
    tallest = std::max(tallest, highest - lowest);
  }
  return std::max(tallest, 0.0f);
}

void wobble(float& x, float& v, float target, float h, bool sound) {
  // An exact step of a critically damped spring with rate 3: d(t) = (d + (v + 3d)t)e^-3t, so any h
  // stays stable.
  const float d = x - target, c = v + 3 * d, fade = std::exp(-3 * h);
  x = target + (d + c * h) * fade;
  v = (v - 3 * c * h) * fade;
  bool clamped = false;
  // Hitting the ±0.04 limit drops the velocity so the wobble does not push against the clamp.
  if (std::abs(x) > 0.04f) x = std::clamp(x, -0.04f, 0.04f), v = 0.0f, clamped = true;
  // In silence, tiny motion snaps to exactly 0, so the values come to rest instead of decaying
  // forever.
  if (!sound && std::abs(x) < 0.000001f && (clamped || std::abs(v) < 0.000001f)) x = v = 0.0f;
}

}  // namespace

// Each candle's flame box sits around its top, scaled by its width and depth over 0.1 and its
// height over 0.32.
ScreenBox spanishLaceFlameBox(const Framing& framing, float aspect, float pad) {
  ScreenBox box;
  for (std::uint32_t k : {kCandle, kOtherCandle}) {
    const FramingThing& t = framing.things[k];
    const float w = t.width / 0.1f, d = t.depth / 0.1f, h = t.height;
    box = boxUnion(box, unturnedBox(framing, k, {-0.021f * w, h - 0.017f * h / 0.32f, -0.021f * d},
                                    {0.021f * w, h + 0.0442f * h / 0.32f, 0.021f * d}, aspect, pad));
  }
  if (box.ok == 0 || !shown(framing, kLit)) return box;
  // The lit thing is boxed from a copy with x set to 4.4 minus half its depth and y raised by half
  // its height, so the caller's framing stays unchanged.
  Framing moved = cameraAndThings(framing);
  FramingThing& lit = moved.things[kLit];
  lit.x = 4.4f - 0.5f * lit.depth;
  lit.y += 0.5f * lit.height;
  return boxUnion(box, thingScreenBox(moved, kLit, {-0.5f * lit.width, -0.5f * lit.height, -0.5f * lit.depth},
                                      {0.5f * lit.width, 0.5f * lit.height, 0.5f * lit.depth}, aspect, pad));
}

ScreenBox spanishLaceFlameReach(const Framing& framing, float aspect, float pad) {
  const ScreenBox flames = spanishLaceFlameBox(framing, aspect, pad);
  const FramingThing& fan = framing.things[kFan];
  if (fan.present != 1 || !shown(framing, kFan)) return flames;
  const float w = std::max(0.02f, fan.width), t = std::max(0.004f, fan.height);
  // A rib of length w from the pivot at -w/2 reaches x from -1.5w to 0.5w and z within ±w, so this
  // box holds the fan at any opening, plus 0.01.
  return boxUnion(flames, thingScreenBox(framing, kFan, {-1.5f * w - 0.01f, -0.002f, -w - 0.01f},
                                         {0.5f * w + 0.01f, t + 0.004f, w + 0.01f}, aspect, pad));
}

void spanishLaceFlameLive(float* v, std::uint32_t count, std::span<const float> bands, float dt,
                          const Framing& framing) {
  // Thirteen values: the first 7 go to the kitchen flame step, the next 6 to the fan's wedge.
  if (v == nullptr || count < 13) return;
  copperKitchenFlameLive(v, 7, bands, dt, framing);
  spanishLaceWedgeStep(v + 7, 6, bands, dt, framing);
}

WedgeOpening spanishLaceWedgeOpening(const Framing& framing) {
  const FanContext f = fanContext(framing);
  // A hidden fan stays at its closed half-angle, opening toward +1.
  if (!shown(framing, kFan)) return {f.closed, 1.0f};
  const float right = widestClear(f, 1.0f), left = widestClear(f, -1.0f);
  // The right side counts only when it opens past closed, and the left wins only when it opens
  // more than 0.0001 wider than that.
  const float plus = right > f.closed + 0.0001f ? right : f.closed;
  return left > plus + 0.0001f ? WedgeOpening{left, -1.0f} : WedgeOpening{plus, 1.0f};
}

void spanishLaceWedgeStep(float* w, std::uint32_t count, std::span<const float> bands, float dt,
                          const Framing& framing) {
  if (w == nullptr || count < 6 || !positiveStep(dt)) return;
  // Levels and angles must be finite and non-negative, the side only finite; anything else
  // restarts at 0.
  for (int k : {0, 1, 3, 4, 5}) w[k] = std::isfinite(w[k]) && w[k] >= 0.0f ? w[k] : 0.0f;
  w[2] = keptValue(w[2]);
  // Steps longer than 0.25 s are cut so a stall does not jump the eases.
  const float h = std::min(dt, 0.25f), level = clippedLevel(bands);
  const WedgeOpening opening = spanishLaceWedgeOpening(framing);
  w[1] = opening.halfAngle, w[2] = opening.side;
  // Three level trackers: a fast follow (0.08 s rise, 0.25 s fall), a slow mean over 6 s, and a
  // peak that jumps up and decays over 8 s.
  w[3] = follow(w[3], level, 0.08f, 0.25f, h);
  w[4] += (level - w[4]) * easeShare(h, 6.0f);
  w[5] = std::max(w[5] * std::exp(-h / 8.0f), level);
  float attack = 0.0f;
  if (level > 0.0002f) {
    // a is the fast level over the peak and b how far it rises above 1.06 times the slow mean, in
    // quarters of that mean; fast 0.5, slow 0.4 and peak 0.6 give a ≈ 0.833, b ≈ 0.759 and attack
    // ≈ 0.793.
    const float a = w[3] / std::max(0.0001f, w[5]), b = (w[3] - 1.06f * w[4]) / (0.25f * w[4] + 0.0001f);
    attack = std::clamp(0.45f * std::clamp(a, 0.0f, 1.0f) + 0.55f * std::clamp(b, 0.0f, 1.0f), 0.0f, 1.0f);
  }
  // The fan opens over 0.25 s and closes over 0.9 s; below 0.0001 it counts as shut.
  w[0] = std::clamp(follow(w[0], attack, 0.25f, 0.9f, h), 0.0f, 1.0f);
  if (w[0] < 0.0001f) w[0] = 0.0f;
}

ScreenBox spanishLaceTopBox(const Framing& framing, float aspect, float pad) {
  const ThingPlace top = thingPlace(framing, kTop);
  if (framing.things[kTop].present != 1 || top.shown != 1) return {};
  const FramingThing& t = framing.things[kTop];
  // Sizes are taken relative to 0.13 wide and 0.15 tall, and the square of half side `reach`
  // covers the top's turn and lean.
  const float wide = std::max(t.depth, t.width), sx = wide / 0.13f, sy = t.height / 0.15f;
  const float reach = std::hypot(t.height, wide / 2) + 0.04f * sx;
  const float height = topReachHeight(sx, sy) + 0.042f * sy;
  float x0 = -reach, x1 = reach, z0 = -reach, z1 = reach;
  std::array<std::array<float, 3>, 6> lights{};
  int lightCount = 0;
  const auto candleTop = [&framing](std::uint32_t i) {
    const ThingPlace p = thingPlace(framing, i);
    return std::array<float, 3>{p.x, p.y + framing.things[i].height, p.z};
  };
  // At most six lights: the candle when shown, the other candle or a fixed point, then four fixed
  // points.
  if (shown(framing, kCandle)) lights[lightCount++] = candleTop(kCandle);
  lights[lightCount++] =
      shown(framing, kOtherCandle) ? candleTop(kOtherCandle) : std::array<float, 3>{0.6f, 0.8636f, -1.9f};
  for (float x : {1.75f, 2.65f}) {
    for (float y : {2.05f, 2.75f}) {
      if (lightCount < 6) lights[lightCount++] = {x, y, 3.05f};
    }
  }
  for (int l = 0; l < lightCount; ++l) {
    const std::array<float, 3>& light = lights[l];
    const float above = light[1] - top.y;
    // A light at or below the box's height plus 0.01 is skipped, since its rays would never come
    // down to the floor and k would blow up.
    if (above <= height + 0.01f) continue;
    // A ray from the light through a corner at `height` meets the top's base after k = above /
    // (above - height) of its way; above 1 and height 0.2 give k = 1.25, so a corner 0.1 from the
    // light falls 0.125 away.
    const float k = above / (above - height);
    for (float cx : {-reach, reach}) {
      for (float cz : {-reach, reach}) {
        const float sx2 = light[0] + k * (top.x + cx - light[0]) - top.x,
                    sz = light[2] + k * (top.z + cz - light[2]) - top.z;
        x0 = std::min(x0, sx2), x1 = std::max(x1, sx2), z0 = std::min(z0, sz), z1 = std::max(z1, sz);
      }
    }
  }
  return unturnedBox(framing, kTop, {x0, 0.0f, z0}, {x1, height, z1}, aspect, pad);
}

void spanishLaceTopLive(float* v, std::uint32_t count, std::span<const float> bands, float dt, const Framing&) {
  // Without onsets, kicks are found by the level's jump from the previous frame.
  spanishLaceTopStep(v, count, bands, dt, false);
}

void spanishLaceTopFullLive(float* v, std::uint32_t count, std::span<const float>, std::int32_t,
                            std::span<const float> bands, double, bool, bool onset, float dt, const Framing&) {
  spanishLaceTopStep(v, count, bands, dt, onset);
}

void spanishLaceTopStep(float* t, std::uint32_t count, std::span<const float> bands, float dt, bool onset) {
  // Values: 0 spin angle, 1 spin speed, 2 precession, 3 tilt, 4-5 hop height and speed, 6 hop
  // wait, 7 slow level, 8 last kick, 9-12 wobble and its speeds, 13 spin share, 14 silence time,
  // 15 last level, 16 started, 17 wobble phase.
  if (t == nullptr || count < 18 || !positiveStep(dt)) return;
  for (int k = 0; k < 18; ++k) t[k] = keptValue(t[k]);
  const float h = std::min(dt, 0.25f), level = clippedLevel(bands);
  const bool sound = level > 0.0002f;
  float spin = t[13];
  const float silence = t[14];
  // On the first step the spin share is set straight to 1 or 0, so a top starting under music does
  // not ease up from rest.
  if (t[16] < 0.5f) t[16] = 1.0f, spin = sound ? 1.0f : 0.0f;
  t[14] = sound ? 0.0f : std::min(silence + h, 2.0f);
  // Music returning after a second or more of silence, while the spin share is below a half, makes
  // the top hop.
  const bool restart = sound && silence >= 1.0f && spin < 0.5f;
  const float target = t[14] < 1.0f ? 1.0f : 0.0f;
  // The share rises with τ 0.16 s while silence is under a second and falls with τ 0.6 s after.
  t[13] = target + (spin - target) * std::exp(-h / (target == 1.0f ? 0.16f : 0.6f));
  if (t[13] < 0.00001f) t[13] = 0.0f;
  if (t[13] > 0.99999f) t[13] = 1.0f;
  // Full spin runs at 18 to 36 rad/s by level; level 0.25 gives 18 + 18·0.5 = 27.
  const float pace = (18.0f + 18.0f * std::sqrt(level)) * t[13];
  const float behind = std::clamp(t[1], 0.0f, 36.0f) - pace;
  const float tau = target == 1.0f ? 1.2f : 0.4f, fade = std::exp(-h / tau);
  // The speed's excess over pace decays with τ, so the angle turned is the exact integral pace·h +
  // behind·τ(1 - e^-h/τ).
  const float turned = pace * h + behind * tau * (1.0f - fade);
  t[0] = wrap(t[0] + turned);
  t[1] = pace + behind * fade;
  if (t[1] < 0.00001f) t[1] = 0.0f;
  t[2] = wrap(t[2] + 1.2f * h * t[13] * t[13] + 0.018f * turned);
  // Upright spinning tilts 0.13 rad and a stopped top 1.45, the same top tilt topReachHeight
  // allows for.
  t[3] = 0.13f * t[13] + 1.45f * (1.0f - t[13]);
  // With onsets a kick needs the level 12% above the slow level; without, a 15% jump from the last
  // frame as well as 20% above the slow level.
  const bool kick = onset ? sound && level > 1.12f * t[7] + 0.00001f
                          : sound && level > 1.15f * t[15] + 0.00001f && level > 1.2f * t[7] + 0.00001f;
  const bool wanted = kick && t[8] < 0.5f;
  t[6] = std::max(0.0f, t[6] - h);
  // Only a kick on its first frame, with the 4 s wait run out, or a restart, which ignores the
  // wait, starts a hop, and only when the top is on the ground.
  if ((restart || (wanted && t[6] == 0.0f)) && t[4] <= 0.0f && t[5] <= 0.0f) t[5] = 0.8286737f, t[6] = 4.0f;
  if (t[4] > 0.0f || t[5] > 0.0f) {
    // Ballistic flight under 9.81 m/s²; landing sets both height and speed to 0.
    const float y = std::clamp(t[4], 0.0f, 0.04f) + t[5] * h - 4.905f * h * h;
    if (y <= 0.0f) {
      t[4] = t[5] = 0.0f;
    } else {
      t[4] = y, t[5] -= 9.81f * h;
    }
  }
  t[7] = level + (t[7] - level) * std::exp(-h / 2.0f);
  if (t[7] < 0.000001f) t[7] = 0.0f;
  t[8] = kick ? 1.0f : 0.0f;
  t[15] = level;
  std::array<float, 3> sums{}, counts{};
  const std::size_t n = bands.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(bands[i])) continue;
    // Bands split into thirds by index; for 10 bands, 3i/n puts 0-3 low, 4-6 mid and 7-9 high, and
    // the min guards the last band.
    const std::size_t third = std::min<std::size_t>(2, 3 * i / n);
    sums[third] += std::clamp(bands[i], 0.0f, 1.0f), counts[third] += 1;
  }
  const float low = sums[0] / std::max(counts[0], 1.0f), mid = sums[1] / std::max(counts[1], 1.0f);
  const float high = sums[2] / std::max(counts[2], 1.0f), all = low + mid + high + 0.00001f;
  t[17] = wrap(t[17] + h * t[13] * (0.65f + 1.2f * low / all));
  // In silence the wobble's target is 0, so wobble eases it to rest and snaps it to exactly 0.
  const float size = sound ? 0.04f * t[13] : 0.0f;
  wobble(t[9], t[11], size * (0.65f + 0.35f * mid / all) * std::sin(t[17]), h, sound);
  wobble(t[10], t[12], size * (0.65f + 0.35f * low / all) * std::cos(t[17]), h, sound);
}

}  // namespace lum
