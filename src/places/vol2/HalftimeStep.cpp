/*
 * Steps the place's timing and camera from plain inputs: quiet detection with hysteresis, a tempo
 * whose speed follows the music's rising or falling level and whose phase swings the skycam,
 * salted hash draws, and the blimp's 150 s cycle. aimWithBlimp joins camera and blimp. It lowers
 * the aim to hide a parked blimp and leans it toward a crossing one just far enough to frame it.
 */
#include "places/vol2/HalftimeStep.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// The tangent of half the vertical field of view (20 degrees) and of the narrower frame the blimp must fit.
constexpr float kHalfView = 0.36397025f;
constexpr float kBlimpFrame = 0.31301442f;
constexpr float kCrossingPeriod = 150;
constexpr float kCrossingSeconds = 40;

std::uint32_t wangHash(std::uint32_t x, std::uint32_t salt) {
  x = (x ^ salt) ^ (x >> 16);
  x *= 9;
  x ^= x >> 4;
  x *= 0x27d4eb2du;
  x ^= x >> 15;
  return x;
}

float lowBits(std::uint32_t x) { return float(x & 0xffffffu) / 16777216.0f; }

float dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point3 minus(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point3 along(const Point3& from, const Point3& to, float s) {
  return {from[0] + s * (to[0] - from[0]), from[1] + s * (to[1] - from[1]), from[2] + s * (to[2] - from[2])};
}

// The basis with its lengths floored, for the view tests.
CameraBasis viewBasis(const Point3& camera, const Point3& aim) {
  const Point3 f = minus(aim, camera);
  // Lengths are floored, so a zero or vertical view yields zero vectors rather than a division by
  // zero.
  const float fl = std::sqrt(std::max(dot(f, f), 1e-12f));
  const Point3 forward{f[0] / fl, f[1] / fl, f[2] / fl};
  const float rl = std::sqrt(std::max(forward[0] * forward[0] + forward[2] * forward[2], 1e-12f));
  const Point3 right{forward[2] / rl, 0, -forward[0] / rl};
  const Point3 up{forward[1] * right[2] - forward[2] * right[1], forward[2] * right[0] - forward[0] * right[2],
                  forward[0] * right[1] - forward[1] * right[0]};
  return {right, up, forward};
}

bool framed(const Point3& camera, const Point3& aim, const Point3& blimp, float aspect) {
  const CameraBasis b = viewBasis(camera, aim);
  const Point3 d = minus(blimp, camera);
  const float depth = dot(d, b.forward);
  if (depth <= 0.001f) return false;
  return std::fabs(dot(d, b.right)) / depth <= std::max(aspect, 0.001f) * kBlimpFrame &&
         std::fabs(dot(d, b.up)) / depth <= kBlimpFrame;
}

}  // namespace

bool QuietWatch::update(float level, float dt, bool paused) {
  // Paused time changes nothing. Quiet sets in after 3 s below 0.01 and ends after 0.3 s at or
  // above it, so short gaps don't flip it.
  if (paused) return quiet;
  const float d = std::max(dt, 0.0f);
  if (level < 0.01f) {
    quietSeconds += d;
    loudSeconds = 0;
  } else {
    quietSeconds = 0;
    loudSeconds += d;
  }
  if (quietSeconds >= 3) quiet = true;
  else if (loudSeconds >= 0.3f) quiet = false;
  return quiet;
}

void HalftimeTempo::advance(double dt, float level, bool quiet) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  // In quiet the speed eases to 0 with an 8/3 s time constant; otherwise it eases toward the
  // target with a 1 s constant.
  double target = 0, divisor = 8;
  if (!quiet) {
    if (!std::isfinite(level) || level < 0) level = 0;
    // The first loud call starts both averages at the level, so the rise starts at 0.
    if (!primed) {
      slowLevel = fastLevel = level;
      primed = true;
    }
    slowLevel += (level - slowLevel) * float(1 - std::exp(-dt / 8));
    fastLevel += (level - fastLevel) * float(1 - std::exp(-dt / 0.6));
    // The 0.6 s average's difference relative to the 8 s one, clamped to ±1. Slow 0.1 and fast
    // 0.15 give 0.5 and a target of 1.375; targets span 0.5 to 1.75.
    const float rise = std::clamp((fastLevel - slowLevel) / std::max(slowLevel, 0.0001f), -1.0f, 1.0f);
    target = rise >= 0 ? 1 + 0.75 * rise : 1 + 0.5 * rise;
    divisor = 3;
  }
  speed += (target - speed) * (1 - std::exp(-3 * dt / divisor));
  // At speed 1 one cycle takes about 37.5 s.
  const double next = phase + dt * speed * 0.026691265326614182;
  phase = next - std::floor(next);
}

HalftimeStart halftimeStartDraws(std::uint32_t seed, int waves, float span) {
  const std::uint32_t t = seed ^ (seed >> 16);
  HalftimeStart start;
  start.wave = std::min(waves - 1, int(float(waves) * lowBits(wangHash(t, 0x57410e2fu))));
  start.phase = lowBits(wangHash(t, 0x4c411c2fu));
  start.offset = 2 * span * lowBits(wangHash(t, 0x424c0f21u));
  return start;
}

float counterDraw(std::uint32_t& counter) { return lowBits(wangHash(counter++, 61)); }

float sectionDraw(std::uint32_t mixed) { return float(mixed >> 8) / 16777216.0f; }

float smoothstep01(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3 - 2 * x);
}

BlimpCrossing blimpAt(float t, float offset) {
  BlimpCrossing b;
  // The 130 s shift puts t = 0, with no offset, 20 s before a crossing. Each 150 s period opens
  // with a 40 s crossing from −150 to 150 m, and the heading flips every period.
  const float c = t + offset + kCrossingPeriod - 20;
  const float p = std::fmod(c, kCrossingPeriod);
  const float n = std::floor(c / kCrossingPeriod);
  b.heading = std::fmod(n, 2.0f) != 0 ? -1.0f : 1.0f;
  const float f = p / kCrossingSeconds;
  const float y = 72 + 1.5f * std::sin(t / 9);
  b.position = {b.heading * (300 * std::min(f, 1.0f) - 150), y, 55};
  if (f < 1) {
    b.progress = std::max(f, 0.001f);
    b.weight = std::min(smoothstep01((kCrossingSeconds - p) / 5), smoothstep01(p / 6));
    b.parking = 1 - b.weight;
  } else {
    // Between crossings, parking falls from 1 over 5 s and rises again over the last 6 s before
    // the next crossing.
    b.parking = std::max(smoothstep01(1 - (kCrossingPeriod - p) / 6), smoothstep01(1 - (p - kCrossingSeconds) / 5));
  }
  const bool firstHalf = f < 1 && p < kCrossingSeconds / 2;
  // This is the entry side in a crossing's first half and the exit side otherwise. The flipped
  // heading makes the exit side the next crossing's entry side, so the value holds across the
  // period boundary.
  b.parked = {b.heading * (firstHalf ? -150.0f : 150.0f), y, 55};
  return b;
}

SkycamPlace skycamAt(double tempoPhase, float t) {
  const double shifted = tempoPhase + 0.25;
  const float w = float(shifted - std::floor(shifted));
  // A triangle wave: phase 0 gives a = 0.5 and x = 0, phase 0.25 gives the 24 m end and phase 0.75
  // the −24 m end.
  float a = w < 0.5f ? 2 * w : 2 - 2 * w;
  const auto ease = [](float b) { return 0.25f * (0.3125f - b * (1 - (2 - b) * b * b)); };
  // The eased ends come to rest at a = 0 and a = 1 and meet the middle's slope at 0.125 and 0.875,
  // where the shift by 0.046875 joins them; a then spans 0 to 0.90625.
  if (a < 0.125f) {
    a = ease(4 * a + 0.5f);
  } else if (a > 0.875f) {
    a = 0.90625f - ease(4 * (1 - a) + 0.5f);
  } else {
    a -= 0.046875f;
  }
  const float x = 24 * (2 * a / 0.90625f - 1);
  SkycamPlace place;
  place.camera = {x, 18 + 1.5f * std::sin(t / 37), -20 + 3 * std::sin(t / 53)};
  place.target = {0.7f * x + 8 * std::sin(t / 47), 17.5f + 2 * std::sin(t / 31), 60};
  return place;
}

CameraBasis cameraBasis(const Point3& camera, const Point3& aim) {
  Point3 forward = minus(aim, camera);
  const float length = std::sqrt(dot(forward, forward));
  if (length > 0) forward = {forward[0] / length, forward[1] / length, forward[2] / length};
  Point3 right{forward[2], 0, -forward[0]};
  const float flat = std::hypot(forward[0], forward[2]);
  if (flat > 0) right = {right[0] / flat, 0, right[2] / flat};
  const Point3 up{forward[1] * right[2] - forward[2] * right[1], forward[2] * right[0] - forward[0] * right[2],
                  forward[0] * right[1] - forward[1] * right[0]};
  return {right, up, forward};
}

bool blimpInView(const Point3& camera, const Point3& aim, const Point3& point, float aspect, float margin) {
  const CameraBasis basis = viewBasis(camera, aim);
  const float b = (1 + margin) * kHalfView;
  const float a = std::max(aspect, 0.001f) * b;
  // A 9 × 5 grid spanning ±39.68 m across and ±14 m up, so any visible part of the blimp counts.
  for (int i = -4; i <= 4; ++i) {
    for (float k : {-14.0f, -7.0f, 0.0f, 7.0f, 14.0f}) {
      const Point3 d = minus({point[0] + 9.92f * float(i), point[1] + k, point[2]}, camera);
      const float depth = dot(d, basis.forward);
      if (depth > 0.001f && std::fabs(dot(d, basis.right)) / depth <= a && std::fabs(dot(d, basis.up)) / depth <= b) {
        return true;
      }
    }
  }
  return false;
}

float blimpLowering(const Point3& camera, const Point3& target, const Point3& parked, float aspect) {
  constexpr float kMargin = 0.06f;
  const auto lowered = [&](float by) { return Point3{target[0], target[1] - by, target[2]}; };
  if (!blimpInView(camera, target, parked, aspect, kMargin)) return 0;
  if (blimpInView(camera, lowered(24), parked, aspect, kMargin)) return 24;
  // Bisection keeps low in view and high out of view; 16 halvings leave high within 24/65536 m of
  // the edge.
  float low = 0, high = 24;
  for (int i = 0; i < 16; ++i) {
    const float middle = 0.5f * (low + high);
    if (blimpInView(camera, lowered(middle), parked, aspect, kMargin)) low = middle;
    else high = middle;
  }
  return high;
}

Point3 aimWithBlimp(const Point3& camera, const Point3& target, const Point3& blimp, float weight, float aspect,
                    float parking, const Point3& parked) {
  Point3 base = target;
  if (parking > 0) base[1] -= blimpLowering(camera, target, parked, aspect) * std::min(parking, 1.0f);
  const Point3 blimpAim{blimp[0], blimp[1] - 10, blimp[2]};
  float share = 0.68f;
  // If 68% of the way toward a point 10 m below the blimp doesn't frame it, bisect for the least
  // share up to 1 that does; the share stays 1 if none does.
  if (!framed(camera, along(base, blimpAim, share), blimp, aspect)) {
    float low = 0.68f, high = 1;
    for (int i = 0; i < 16; ++i) {
      const float middle = 0.5f * (low + high);
      if (framed(camera, along(base, blimpAim, middle), blimp, aspect)) high = middle;
      else low = middle;
    }
    share = high;
  }
  // A weight of 0 keeps the base aim; a weight of 1 takes the full framing share.
  return along(base, blimpAim, std::clamp(weight, 0.0f, 1.0f) * share);
}

}  // namespace lum
