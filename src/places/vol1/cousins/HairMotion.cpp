/*
 * Moves one head's hair each frame. sway turns the clock into nod and turn angles, and it may
 * start a look away or a change of style. placeHead folds those angles and the pose into `matrix`.
 * step then moves the hair points with Verlet integration toward their rest places, under
 * stiffness, gravity, wind and the body's acceleration. constrain then pulls the points back to
 * fixed segment lengths and out of a sphere around the head. advance fixes this order, because
 * step and constrain read `matrix` through placed. points and previousPoints together carry each
 * point's velocity, so both are edited.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol1/cousins/HairHead.h"

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;
// The head turns about a pivot kNeck below its origin: placed lifts y by kNeck, rotates, then
// lowers it again, so a point at (0, -kNeck, 0) never moves.
constexpr float kNeck = 1.5f;
// Radius of the sphere around the placed head origin; constrain pushes any hair point inside it
// out to its surface.
constexpr float kSkull = 1.015f;

// The smootherstep of v held to 0..1.
double smoother(double v) {
  v = std::clamp(v, 0.0, 1.0);
  // 6v^5 - 15v^4 + 10v^3, whose slope and curvature are zero at both ends, so a look starts and
  // stops without a jolt; v = 0.5 gives 0.125 * 4 = 0.5.
  return v * v * v * (10 - 15 * v + 6 * v * v);
}

using Matrix3 = std::array<float, 9>;

// Row-major 3x3 product: entry (r, c) is row r of `a` dotted with column c of `b`, so times(a, b)
// applied to a vector applies `b` first.
Matrix3 times(const Matrix3& a, const Matrix3& b) {
  Matrix3 m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
  return m;
}

// Row-major rotations by `a` radians about x, y and z in turn.
Matrix3 aboutX(float a) {
  const float c = std::cos(a);
  const float s = std::sin(a);
  return {1, 0, 0, 0, c, -s, 0, s, c};
}

Matrix3 aboutY(float a) {
  const float c = std::cos(a);
  const float s = std::sin(a);
  return {c, 0, s, 0, 1, 0, -s, 0, c};
}

Matrix3 aboutZ(float a) {
  const float c = std::cos(a);
  const float s = std::sin(a);
  return {c, -s, 0, s, c, 0, 0, 0, 1};
}

// The wind's wandering heading at `time`: a uniform Catmull-Rom curve through knots 8 seconds apart, each up to
// about 0.6 radians either way.
double windWander(double time) {
  // k is the index of the 8-second span and s the fraction through it; time 20 gives along 2.5, k
  // 2 and s 0.5.
  const double along = time / 8;
  const double k = std::floor(along);
  const double s = along - k;
  const auto knot = [k](int offset) {
    // Going through int64 keeps a negative k defined: it wraps modulo 2^32 instead of converting a
    // negative double straight to unsigned.
    const auto j = static_cast<std::uint32_t>(static_cast<std::int64_t>(k) + offset);
    return (2 * hairHash(j * 0x85EBCA77u + 0x184BAF42u) - 1) * 0.61;
  };
  const double v0 = knot(0), v1 = knot(1), v2 = knot(2), v3 = knot(3);
  // Gives exactly v1 at s = 0 and v2 at s = 1, so spans join without a step; v0 and v3 only shape
  // the slope.
  return 0.5 * (2 * v1 + (v2 - v0) * s + (2 * v0 - 5 * v1 + 4 * v2 - v3) * s * s +
                (3 * v1 - v0 - 3 * v2 + v3) * s * s * s);
}

// Moves `p` to lie `length` from `anchor` along the line between them; straight down when they coincide.
HairPoint atLength(const HairPoint& anchor, const HairPoint& p, float length) {
  float dx = p.x - anchor.x, dy = p.y - anchor.y, dz = p.z - anchor.z;
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Below this the direction is undefined, so the point is hung straight down rather than divided
  // by nearly zero.
  if (d < 0.000001f) {
    dx = 0;
    dy = -1;
    dz = 0;
  } else {
    dx /= d;
    dy /= d;
    dz /= d;
  }
  return {anchor.x + length * dx, anchor.y + length * dy, anchor.z + length * dz, p.t};
}

}  // namespace

// Applies `matrix` about the neck pivot; t, the place along the strand, passes through unchanged.
HairPoint HairHead::placed(const HairPoint& p) const {
  const float x = p.x, y = p.y + kNeck, z = p.z;
  const Matrix3& m = matrix;
  return {m[0] * x + m[1] * y + m[2] * z, m[3] * x + m[4] * y + m[5] * z - kNeck, m[6] * x + m[7] * y + m[8] * z,
          p.t};
}

void HairHead::advance(double dt, double time, double clock, const HairLevels& levels, const HairPose& pose) {
  // busy is set first because updateStyleAndLook, called from sway, reads it to decide whether a
  // look may start.
  busy = pose.busy;
  sway(clock, time, levels);
  placeHead(pose);
  step(dt, time, levels, pose);
}

void HairHead::sway(double clock, double time, const HairLevels& levels) {
  // An unreadable clock would index the warp table and count quarters with garbage: the head keeps its sway.
  if (!std::isfinite(clock) || !std::isfinite(time)) return;
  // a counts time in the style's own phase, and it drives the style blend, the look timers and the
  // quarters.
  updateStyleAndLook(clock - style.phase, levels.turnBack);
  const double d = (clock - style.phase) * style.rate;
  double e = d - std::floor(d);
  // Warps the cycle fraction through the table, interpolating between entries k and k + 1. k is
  // held to 255, so e = 0.5 reads entries 128 and 129.
  if (warpTable.size() == static_cast<std::size_t>(kWarpSize)) {
    const int k = std::min(static_cast<int>(std::floor(256 * e)), 255);
    e = warpTable[k] + (256 * e - k) * (warpTable[k + 1] - warpTable[k]);
  }
  // While a look holds, lookAmount nears 1 and the nod and turn fade to nothing.
  const double free = 1 - lookAmount;
  nodAngle = static_cast<float>(levels.sway * (-std::cos(2 * kPi * e) * style.nodAmount) * free);
  // Swells the turn by up to 22% every 3.75 seconds of `time`.
  const double breathing = 1 + 0.22 * std::sin(0.9 + 2 * kPi * 0.26666666666666666 * time);
  // sin(pi * d) uses the unwarped count, so it has half the nod's frequency: one cycle turns one
  // way, the next the other.
  turnAngle = static_cast<float>(free * levels.sway * std::sin(kPi * d) * breathing * style.turnAmount);
}

void HairHead::updateStyleAndLook(double a, float turnBack) {
  if (blendStart >= 0) {
    // The blend runs for 4 units of `a` with smoothstep easing; once c reaches 1, blendStart = -1
    // ends it.
    const double c = std::clamp((a - blendStart) / 4, 0.0, 1.0);
    const double s = c * c * (3 - 2 * c);
    const auto blend = [s](float from, float to) { return static_cast<float>(from + s * (to - from)); };
    style.nodAmount = blend(previousStyle.nodAmount, nextStyle.nodAmount);
    style.turnAmount = blend(previousStyle.turnAmount, nextStyle.turnAmount);
    style.strength = blend(previousStyle.strength, nextStyle.strength);
    style.phase = previousStyle.phase + s * (nextStyle.phase - previousStyle.phase);
    if (c >= 1) blendStart = -1;
  }
  // Looks run turningAway, holding, turningBack, idle; only the quarter check below leaves idle.
  const double since = a - lookStart;
  switch (look) {
    case HairLook::turningAway:
      lookAmount = static_cast<float>(smoother(since / kTurnAwayTime));
      if (since / kTurnAwayTime >= 1) {
        look = HairLook::holding;
        lookStart = a;
      }
      break;
    case HairLook::holding:
      // The head holds at least kHoldLeast, then turns back once turnBack reaches 0.6 or kHoldMost
      // has passed.
      if (since >= kHoldLeast && (turnBack >= 0.6f || since >= kHoldMost)) {
        look = HairLook::turningBack;
        lookStart = a;
      }
      break;
    case HairLook::turningBack:
      lookAmount = static_cast<float>(1 - smoother(since / kTurnBackTime));
      if (since / kTurnBackTime >= 1) {
        look = HairLook::idle;
        lookAmount = 0;
      }
      break;
    case HairLook::idle:
      break;
  }
  // Each 4-unit quarter of `a` gives one chance at a look or a style change. The first call only
  // records the quarter, so nothing starts on the first frame.
  const auto q = static_cast<std::int64_t>(std::floor(a / 4));
  if (!quarterKnown) {
    quarterKnown = true;
    quarter = q;
    return;
  }
  if (q == quarter) return;
  quarter = q;
  // No new look or style starts while a look is still running.
  if (look != HairLook::idle) return;
  const auto q32 = static_cast<std::uint32_t>(q);
  if (!busy) {
    // Hashing the quarter with the style seed makes the same seed choose the same quarters.
    const std::uint32_t h = (q32 * 0x165667B1u + 0x9E3779B9u) ^ (style.seed * 0x27D4EB2Fu);
    if (hairHash(h) < 0.005) {
      std::uint32_t f = h * 0x2C1B3C6Du + 0x85EBCA6Bu;
      f ^= f >> 13;
      // Bit 0 pitches and bit 1 rolls, with bit 3 giving the roll's sign. The head yaws when bit 2
      // is set or when neither pitch nor roll was chosen, so every look moves at least one angle.
      lookPitch = (f & 1u) ? 0.5f : 0.0f;
      lookRoll = (f & 2u) ? ((f & 8u) ? 0.45f : -0.45f) : 0.0f;
      lookYaw = ((f & 4u) || (f & 3u) == 0) ? ((f & 16u) ? 0.5f : -0.5f) : 0.0f;
      look = HairLook::turningAway;
      lookStart = a;
      // Returning here keeps a look and a style change from starting on the same quarter.
      return;
    }
  }
  const std::uint32_t h = (q32 * 0x85EBCA6Bu + 0xC2B2AE35u) ^ (style.seed * 0x9E3779B9u);
  if (hairHash(h) < 0.08) {
    previousStyle = style;
    nextStyle = style.next(q32);
    // rate and warp jump to the new style at once, and the table is rebuilt; the amounts and the
    // phase blend over the next 4 units through the block at the top.
    style.rate = nextStyle.rate;
    style.warp = nextStyle.warp;
    buildWarp();
    blendStart = a;
  }
}

void HairHead::placeHead(const HairPose& pose) {
  const Matrix3 yawPitch =
      times(aboutY(pose.yaw + lookYaw * lookAmount), aboutX(pose.pitch + lookPitch * lookAmount));
  const Matrix3 posture = times(yawPitch, aboutZ(pose.roll + lookRoll * lookAmount));
  // Applied to a point in this order: nod, sway turn, roll, pitch, yaw.
  matrix = times(times(posture, aboutY(turnAngle)), aboutX(nodAngle));
}

void HairHead::step(double dt, double time, const HairLevels& levels, const HairPose& pose) {
  if (!(dt > 0) || !std::isfinite(time) || points.empty()) return;
  // Long frames are cut to 1/30 s so the spring forces do not blow up the integration.
  const double h = std::min(dt, 1.0 / 30);
  const double phi = 2 * kPi * 0.2666666805744171 * time;
  const double wind =
      (1 + 0.35 * (0.6 * std::sin(phi) + 0.4 * std::sin(5 * phi + 1.7))) * 18 * style.strength * levels.wind;
  const double windHeading = pose.heading + windWander(time);
  const float windX = static_cast<float>(std::cos(windHeading));
  const float windZ = static_cast<float>(std::sin(windHeading));
  // The body's acceleration is turned by the heading and then subtracted, so hair lags behind the
  // body.
  const float inertiaX = std::cos(pose.heading) * pose.accelerationX - std::sin(pose.heading) * pose.accelerationZ;
  const float inertiaZ = std::sin(pose.heading) * pose.accelerationX + std::cos(pose.heading) * pose.accelerationZ;
  // 0.94 per sixtieth of a second whatever the step: h = 1/30 gives 0.94^2 = 0.8836.
  const auto damping = static_cast<float>(std::pow(0.94, 60 * h));
  const auto h2 = static_cast<float>(h * h);
  for (int i = 0; i < kStrands; ++i) {
    const double gust = 0.75 + 0.5 * hairHash(static_cast<std::uint32_t>(i) * 40503u + 7u);
    const auto strandWind = static_cast<float>(gust * wind);
    const int first = i * kPointsPerStrand;
    // k starts at 1 because constrain pins each root.
    for (int k = 1; k < kPointsPerStrand; ++k) {
      HairPoint& p = points[first + k];
      HairPoint& before = previousPoints[first + k];
      const HairPoint target = placed(restPoints[first + k]);
      const float t = p.t;
      // Stiffness is 400 at the root and 0 at the tip, while wind grows with t²; at t = 0.5 the
      // stiffness is 100 and the wind a quarter.
      const float stiffness = 400 * (1 - t) * (1 - t);
      const float ax = stiffness * (target.x - p.x) + t * t * strandWind * windX - inertiaX;
      const float ay = stiffness * (target.y - p.y) - 98;
      const float az = stiffness * (target.z - p.z) + t * t * strandWind * windZ - inertiaZ;
      // Verlet step: the position plus the damped last move plus h² times the acceleration.
      const HairPoint moved{p.x + damping * (p.x - before.x) + h2 * ax, p.y + damping * (p.y - before.y) + h2 * ay,
                            p.z + damping * (p.z - before.z) + h2 * az, t};
      before = p;
      p = moved;
    }
  }
  constrain();
}

void HairHead::constrain() {
  // The head origin as placed puts it, which is the centre of the skull sphere.
  const float cx = kNeck * matrix[1], cy = kNeck * matrix[4] - kNeck, cz = kNeck * matrix[7];
  for (int i = 0; i < kStrands && !points.empty(); ++i) {
    const float length = segmentLengths[i];
    const int first = i * kPointsPerStrand;
    HairPoint* strand = &points[first];
    HairPoint* before = &previousPoints[first];
    strand[0] = placed(roots[i]);
    // Lengths are fixed root to tip, each point set from its already-fixed neighbour. From the
    // second point on, `before` moves by 0.9 of each correction, so only 10% of it becomes
    // velocity.
    strand[1] = atLength(strand[0], strand[1], length);
    for (int k = 2; k < kPointsPerStrand; ++k) {
      const HairPoint kept = atLength(strand[k - 1], strand[k], length);
      before[k].x += 0.9f * (kept.x - strand[k].x);
      before[k].y += 0.9f * (kept.y - strand[k].y);
      before[k].z += 0.9f * (kept.z - strand[k].z);
      strand[k] = kept;
    }
    // The skull push runs after the length pass, so points moved here are not fitted to length
    // again this frame.
    for (int k = 1; k < kPointsPerStrand; ++k) {
      HairPoint& p = strand[k];
      const float dx = p.x - cx, dy = p.y - cy, dz = p.z - cz;
      const float d2 = dx * dx + dy * dy + dz * dz;
      // A point at the very centre has no direction to push along and is left alone.
      if (d2 > 1e-8f && d2 < kSkull * kSkull) {
        const float scale = kSkull / std::sqrt(d2);
        p = {cx + dx * scale, cy + dy * scale, cz + dz * scale, p.t};
      }
    }
  }
}

}  // namespace lum
