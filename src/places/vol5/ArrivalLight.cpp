/*
 * Builds the per-frame data for the arrival's light passes. Roll and pitch are sines of the beat
 * count. Each flyer's place and pose mix per-index draws with the beat. frameBlock packs these
 * with the view and the sun direction into 88 floats and hands them out as bytes. harbourMargin
 * moves sample points on the picture's edge through the roll and pitch extremes to find how many
 * extra pixels the harbour's picture needs, and keeps the last answer per thread.
 * pixelListCapacity and quarterSize size the buffers that go with a frame.
 */
#include "places/vol5/ArrivalLight.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "places/vol5/ArrivalCrowd.h"

namespace lum::ArrivalLight {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr float kTwoPiF = 2 * std::numbers::pi_v<float>;
constexpr float kRollReach = 0.03f;
constexpr float kPitchReach = 0.012f;
constexpr std::array<float, 3> kSunward{-0.38127944f, 0.40134677f, 0.83279455f};

// Non-finite beat counts become 0, so every beat-driven value falls back to its value at beat 0
// instead of turning into NaN.
double finiteBeats(double b) { return std::isfinite(b) ? b : 0.0; }
// For finite v the result lies in [0, 1); e.g. fraction(-0.25) is 0.75. This keeps each sine's
// phase within one turn however large the beat count grows.
double fraction(double v) { return v - std::floor(v); }

// Single-entry cache key for harbourMargin. The -1 aspect never equals the positive aspect
// frameBlock passes, so the first call computes.
struct MarginKey {
  float aspect = -1;
  std::uint32_t height = 0;
  float margin = 0;
};

// How far an edge point moves, in pixels, when the view rolls and pitches.
float farthestMove(float px, float py, float aspect, float w, float h) {
  // Casts the pixel to a view ray. x spans ±aspect·kHalfHeight across the width and y spans
  // ±kHalfHeight down the height. (y, 1) is rotated by kTilt, and the ray is normalised.
  const float ct = std::cos(kTilt), st = std::sin(kTilt);
  float x = aspect * kHalfHeight * (2 * px / w - 1);
  const float y0 = kHalfHeight * (1 - 2 * py / h);
  float y = y0 * ct - st;
  float z = y0 * st + ct;
  const float len = std::sqrt(x * x + y * y + z * z);
  x /= len, y /= len, z /= len;
  float farthest = 0;
  // Tries roll and pitch at each extreme and at zero, nine poses in all, and reprojects the ray
  // each time. The result is the largest shift, on either axis, over those nine poses.
  for (float r : {-kRollReach, 0.0f, kRollReach}) {
    const float x2 = x * std::cos(r) - y * std::sin(r);
    const float y2 = x * std::sin(r) + y * std::cos(r);
    for (float p : {-kPitchReach, 0.0f, kPitchReach}) {
      const float y3 = y2 * std::cos(p) + z * std::sin(p);
      const float z3 = z * std::cos(p) - y2 * std::sin(p);
      const float z4 = z3 * ct - y3 * st;
      const float y4 = z3 * st + y3 * ct;
      // Clamping the depth at 0.0001 keeps a ray turned behind the eye from dividing by zero.
      const float k = kHalfHeight * std::max(z4, 0.0001f);
      const float mx = (x2 / (k * aspect) + 1) / 2 * w;
      const float my = (1 - y4 / k) / 2 * h;
      farthest = std::max({farthest, std::abs(mx - px), std::abs(my - py)});
    }
  }
  return farthest;
}

}  // namespace

// Period 16 beats, amplitude 0.03, which matches kRollReach; harbourMargin allows for the same
// reach. E.g. beat 4 is a quarter turn and gives 0.03.
float roll(double beats) { return float(0.03 * std::sin(kTwoPi * fraction(finiteBeats(beats) / 16))); }
// Period 24 beats, a phase offset of one radian, and amplitude 0.012, which matches kPitchReach.
float pitch(double beats) { return float(0.012 * std::sin(kTwoPi * fraction(finiteBeats(beats) / 24) + 1)); }

Flyer flyer(int i, double beats) {
  const double b = finiteBeats(beats);
  // A negative index is treated as 0. Every draw for one flyer uses this code and differs only by
  // its stream constant.
  const std::uint32_t code = 0x9e3779b1u * std::uint32_t(1001 + std::max(i, 0));
  auto r = [code](std::uint32_t stream) { return ArrivalCrowd::unit(code, stream); };
  // A draw below 0.5 picks a 48-beat cycle, otherwise 96. f is the angle around that cycle,
  // shifted by a per-flyer phase.
  const double period = r(0x85ebca6bu) < 0.5f ? 48 : 96;
  const float f = kTwoPiF * float(fraction(b / period) + double(r(0x0bd794d6u)));
  Flyer out;
  // across is a fixed per-flyer offset plus a swing along sin(f). up bobs at twice that rate and
  // is clamped to [0.035, 0.36].
  const float across = 0.55f * (2 * r(0x91c35f41u) - 1) + (0.18f + 0.25f * r(0x17af29acu)) * std::sin(f);
  const float up = std::clamp(
      0.07f + 0.23f * r(0x9d9af417u) + (0.02f + 0.03f * r(0xa97288edu)) * std::sin(2 * f + kTwoPiF * r(0x2386be82u)),
      0.035f, 0.36f);
  const float own = r(0x2f5e5358u);
  // Squaring own skews sizes toward the small end; own 0.5 gives 0.012 + 0.0075 = 0.0195.
  const float size = 0.012f + 0.03f * own * own;
  // Wingbeat is a sine with a 2-beat period. Its strength runs between 0.3 and 1, following
  // sin(3f), so flapping swells and fades as the flyer circles.
  const float flap = (0.3f + 0.7f * std::max(0.0f, std::sin(3 * f + kTwoPiF * r(0x3b35e82eu)))) *
                     float(std::sin(kTwoPi * (fraction(b / 2) + double(r(0xb54a1dc3u)))));
  out.place = {across, up, size, flap};
  // facing follows the sign of cos(f), the rate of change of sin(f), so it flips to -1 or 1 with
  // the direction across is moving.
  out.pose = {0.4f * std::sin(f), std::cos(f) < 0 ? -1.0f : 1.0f, own, 0};
  return out;
}

float harbourMargin(float aspect, std::uint32_t height) {
  thread_local MarginKey kept;
  // Exact float comparison: any change of aspect or height recomputes. A NaN aspect never matches,
  // so it recomputes on every call.
  if (kept.aspect == aspect && kept.height == height) return kept.margin;
  const float h = float(std::max<std::uint32_t>(height, 1));
  const float w = aspect * h;
  float farthest = 0;
  // 65 samples per edge, with t running from 0 to 1 inclusive, along the top, bottom, left and
  // right.
  for (int i = 0; i <= 64; ++i) {
    const float t = float(i) / 64;
    farthest = std::max({farthest, farthestMove(w * t, 0, aspect, w, h), farthestMove(w * t, h, aspect, w, h),
                         farthestMove(0, h * t, aspect, w, h), farthestMove(w, h * t, aspect, w, h)});
  }
  // Rounds up and adds 2 pixels; e.g. a farthest of 7.3 gives 10. A non-finite result falls back
  // to 2.
  kept = {aspect, height, std::isfinite(farthest) ? std::ceil(farthest) + 2 : 2.0f};
  return kept.margin;
}

std::array<std::uint8_t, kFrameBlockBytes> frameBlock(float aspect, std::uint32_t height, double beats,
                                                      std::uint32_t skip) {
  // Float layout: 0–3 hold aspect, half-height tangent, rows and skip. 4–7 hold 0, kEyeHeight, 0
  // and kTilt. 8–10 hold roll, pitch and margin, and 12–14 the sun direction. 16–51 hold the nine
  // flyers' places and 52–87 their poses. Floats 11 and 15 stay zero; 88 floats make 352 bytes.
  std::array<float, kFrameBlockBytes / 4> v{};
  // A non-finite or non-positive aspect becomes 1. The same value keys the margin, so the margin
  // written matches the aspect written.
  const float shown = std::isfinite(aspect) && aspect > 0 ? aspect : 1.0f;
  const std::uint32_t rows = std::max<std::uint32_t>(height, 1);
  v[0] = shown;
  v[1] = kHalfHeight;
  v[2] = float(rows);
  // skip is written clamped to at most 31.
  v[3] = float(std::min<std::uint32_t>(skip, 31));
  v[4] = 0, v[5] = kEyeHeight, v[6] = 0, v[7] = kTilt;
  v[8] = roll(beats);
  v[9] = pitch(beats);
  v[10] = harbourMargin(shown, rows);
  std::copy(kSunward.begin(), kSunward.end(), v.begin() + 12);
  for (int i = 0; i < kFlyers; ++i) {
    const Flyer one = flyer(i, beats);
    std::copy(one.place.begin(), one.place.end(), v.begin() + 16 + 4 * i);
    std::copy(one.pose.begin(), one.pose.end(), v.begin() + 52 + 4 * i);
  }
  std::array<std::uint8_t, kFrameBlockBytes> bytes{};
  std::memcpy(bytes.data(), v.data(), bytes.size());
  return bytes;
}

std::uint32_t pixelListCapacity(std::uint32_t width, std::uint32_t height, std::uint32_t skip) {
  const std::uint64_t pixels = std::uint64_t(width) * height;
  // The product is taken in 64 bits so it cannot wrap before the clamp to [1, 2^32−1]. E.g.
  // 1920×1080 is 2,073,600 pixels and gives 518,400 entries, or all 2,073,600 when skip has bit 8
  // set. A zero size gives 1.
  const std::uint64_t room = (skip & kSkipWholeList) != 0 ? pixels : pixels / 4;
  return std::uint32_t(std::clamp<std::uint64_t>(room, 1, 0xFFFFFFFFu));
}

std::array<std::uint32_t, 2> quarterSize(std::uint32_t width, std::uint32_t height) {
  // Rounds up; e.g. 1921×1081 gives 961×541.
  return {(width + 1) / 2, (height + 1) / 2};
}

}  // namespace lum::ArrivalLight
