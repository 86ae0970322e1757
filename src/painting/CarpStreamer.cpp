/*
 * Integrates a streamer by position Verlet in fixed substeps. Each substep updates the fills from
 * the wind at the pole, advances two wave phases, and moves points 1 to 24 by their last
 * displacement plus acceleration. It then runs link and bend constraints that pin the mouth at the
 * origin. Fill feeds back into wind pressure, wave strength and bend stiffness. Velocity is read
 * from previous, so a new streamer must have previous equal to points, as straightStreamer sets,
 * to start at rest.
 */
#include "painting/CarpStreamer.h"

#include <algorithm>
#include <cmath>

#include "painting/CarpWind.h"

namespace lum {
namespace {

using Point = std::array<float, 2>;

// There are 24 links of 1/24 each, so the chain is one streamer length.
constexpr float kSegment = 1.0f / 24.0f;
constexpr float kTwoPi = 6.28318530718f;
constexpr float kPi = 3.14159265359f;

float smoothstep(float u) {
  u = std::clamp(u, 0.0f, 1.0f);
  return u * u * (3 - 2 * u);
}

float approach(float value, float target, float h, float fillTime, float emptyTime) {
  const float tau = target > value ? fillTime : emptyTime;
  // The factor h/tau is capped at 1, so a step never passes the target. With h = 1/240 and tau =
  // 0.08, about 5 percent of the gap closes per substep. Filling is three times faster than
  // emptying.
  return value + (target - value) * std::min(1.0f, h / tau);
}

void fill(CarpStreamer& s, const CarpStreamerStyle& style, float calm, float h) {
  if (style.fillsWithWind != 1) {
    s.mouthFill = 1.0f;
    s.segmentFill.fill(1.0f);
    return;
  }
  // Wind at or below 0.1 empties the streamer, 0.55 half-fills it, and 1 fills it. Each segment
  // chases the already updated one ahead, so air travels from the mouth to the tail.
  const float target = smoothstep((calm - 0.1f) / 0.9f);
  s.mouthFill = approach(s.mouthFill, target, h, 0.08f, 0.24f);
  float ahead = s.mouthFill;
  for (float& segment : s.segmentFill) {
    segment = approach(segment, ahead, h, 0.02f, 0.06f);
    ahead = segment;
  }
}

float length(const Point& p) { return std::hypot(p[0], p[1]); }

Point tangentAt(const CarpStreamer& s, int j) {
  const Point& front = s.points[j];
  // The tangent at point j + 1 is the chord from point j to j + 2. For the last point, the last
  // link is used instead. A collapsed chord falls back to the downwind direction.
  const Point& back = j + 2 < kCarpPoints ? s.points[j + 2] : s.points[kCarpPoints - 1];
  const Point& from = j + 2 < kCarpPoints ? front : s.points[kCarpPoints - 2];
  const Point d{back[0] - from[0], back[1] - from[1]};
  const float l = length(d);
  return l < 1e-6f ? Point{-1.0f, 0.0f} : Point{d[0] / l, d[1] / l};
}

// One point's acceleration: the air it meets across and along the body, its weight, and the swimming wave.
Point acceleration(const CarpStreamer& s, const CarpStreamerStyle& style, int j, float poleX, float scale, float wind,
                   const std::array<CarpGust, 4>& gusts, float h) {
  const Point& p = s.points[j + 1];
  const float t = static_cast<float>(j + 1) / 24.0f;
  const Point tangent = tangentAt(s, j);
  // The factor of 3.6 makes local wind of about 0.28 or more count as full.
  const float w = std::clamp(3.6f * carpWindAt(poleX + p[0] * scale, wind, gusts), 0.0f, 1.0f);
  const Point v{(p[0] - s.previous[j + 1][0]) / h, (p[1] - s.previous[j + 1][1]) / h};
  // This is the air met by the point: the wind blowing toward -x at w, minus the point's own
  // velocity.
  const Point r{-w - v[0], -v[1]};
  const float c = r[0] * tangent[0] + r[1] * tangent[1];
  const Point across{r[0] - c * tangent[0], r[1] - c * tangent[1]};
  // An empty segment still catches a quarter of the cross wind. At the tail (t = 1), kCarpStyle's
  // taper cuts it to 0.4.
  const float press = 9.0f * (0.25f + 0.75f * s.segmentFill[j]) * (1 - t * t * style.taper) * length(across);
  // The factor t² keeps the mouth from swimming, and w² quiets the wave in light wind. The wave
  // acts at right angles to the body.
  const float wave = (std::sin(2.8f * kPi * t - s.phaseA) + 0.45f * std::sin(1.6f * kPi * t - s.phaseB + 1)) * w * w *
                     style.wave * (0.2f + 0.8f * s.segmentFill[j]) * t * t;
  // Drag along the body grows with the square of the relative air. The constant -3.3 is the
  // streamer's weight.
  return {press * across[0] + 0.8f * c * std::abs(c) * tangent[0] - wave * tangent[1],
          press * across[1] + 0.8f * c * std::abs(c) * tangent[1] - 3.3f + wave * tangent[0]};
}

// Moves a and b (each by its share) to bring them `rest` apart.
void holdApart(Point& a, Point& b, float rest, float shareA, float shareB) {
  const Point d{b[0] - a[0], b[1] - a[1]};
  const float l = length(d);
  if (l < 1e-6f) return;
  // Each point moves its share of the error. Shares of 0 and 1 keep a fixed while b takes the
  // whole correction, and 0.5 each splits it.
  const float off = (l - rest) / l;
  a = {a[0] + d[0] * off * shareA, a[1] + d[1] * off * shareA};
  b = {b[0] - d[0] * off * shareB, b[1] - d[1] * off * shareB};
}

// Pushes two points two segments apart outward when they come closer than that, by the fraction k.
void unbend(Point& a, Point& b, float k, float shareA, float shareB) {
  const float l = std::hypot(b[0] - a[0], b[1] - a[1]);
  // Pairs two links apart are exactly 2 * kSegment apart when straight, so this only resists
  // folding, never stretches.
  if (l >= 2 * kSegment || l < 1e-6f) return;
  holdApart(a, b, 2 * kSegment, shareA * k, shareB * k);
}

void constrain(CarpStreamer& s, const CarpStreamerStyle& style) {
  for (int pass = 0; pass < 10; ++pass) {
    // The mouth is re-pinned on each of the ten passes, since the bend pass may move point 0.
    s.points[0] = {0.0f, 0.0f};
    holdApart(s.points[0], s.points[1], kSegment, 0.0f, 1.0f);
    for (int i = 1; i + 1 < kCarpPoints; ++i) holdApart(s.points[i], s.points[i + 1], kSegment, 0.5f, 0.5f);
    unbend(s.points[0], s.points[2], std::min(0.9f, style.bend * s.segmentFill[0] + 0.04f + style.frontBend), 0.0f,
           1.0f);
    for (int l = 0; l < 22; ++l) {
      // Only l = 0 to 3, the pairs centred on points 2 to 5, get the front bonus. For a full
      // kCarpStyle streamer, k is 0.74 in front and 0.34 behind, and never above 0.9.
      const float front = static_cast<float>(l + 2) / 24.0f < 0.25f ? style.frontBend : 0.0f;
      const float k = std::min(0.9f, style.bend * s.segmentFill[l + 1] + 0.04f + front);
      unbend(s.points[l + 1], s.points[l + 3], k, 0.5f, 0.5f);
    }
  }
}

}  // namespace

CarpStreamer straightStreamer() {
  CarpStreamer s;
  // Each step is about 1/24 long, so the chain starts at its rest length.
  for (int k = 0; k < kCarpPoints; ++k) s.points[k] = {k * -0.00708f, k * -0.04106f};
  s.previous = s.points;
  return s;
}

void stepStreamer(CarpStreamer& streamer, const std::array<float, 2>& pole, float scale,
                  const CarpStreamerStyle& style, float wind, const std::array<CarpGust, 4>& gusts, double dt) {
  if (!std::isfinite(wind) || !(dt > 0.0)) return;
  dt = std::min(dt, 0.05);
  // The 1e-9 keeps an exact multiple from gaining a substep through rounding. For example, dt =
  // 1/60 gives 4 substeps of 1/240, and dt = 0.05 gives 12.
  const int n = std::max(1, static_cast<int>(std::ceil(dt * 240.0 - 1e-9)));
  const auto h = static_cast<float>(dt / n);
  for (int step = 0; step < n; ++step) {
    const float calm = std::clamp(carpWindAt(pole[0], wind, gusts), 0.0f, 1.0f);
    fill(streamer, style, calm, h);
    // The fmod keeps both phases in [0, 2π). The wave quickens with the wind at the pole.
    streamer.phaseA = std::fmod(streamer.phaseA + h * kTwoPi * (1.4f * calm + 0.45f), kTwoPi);
    streamer.phaseB = std::fmod(streamer.phaseB + h * kTwoPi * (0.8f * calm + 0.3f), kTwoPi);
    for (int j = 0; j < kCarpPoints - 1; ++j) {
      const Point push = acceleration(streamer, style, j, pole[0], scale, wind, gusts, h);
      Point& p = streamer.points[j + 1];
      const Point before = p;
      // The factor 0.998 damps the carried velocity slightly. Point 0 is never integrated, only
      // pinned.
      p = {p[0] + 0.998f * (p[0] - streamer.previous[j + 1][0]) + push[0] * h * h,
           p[1] + 0.998f * (p[1] - streamer.previous[j + 1][1]) + push[1] * h * h};
      streamer.previous[j + 1] = before;
    }
    constrain(streamer, style);
  }
}

}  // namespace lum
