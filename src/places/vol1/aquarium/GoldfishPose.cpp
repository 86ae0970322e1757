/*
 * Computes a goldfish's posed stance at home for a given beat count and blends it with the fish's
 * swimming stance. goldfishPose starts from a sway and a bob tied to the beat, adds the running
 * trick, then makes forward and up orthonormal again. blendedStance turns both orientations into
 * quaternions with quaternionFromAxes, slerps between them and reads forward and up back from the
 * result, while the positions blend linearly.
 */
#include "places/vol1/aquarium/GoldfishPose.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

using Quaternion = std::array<float, 4>;

// A zero or NaN norm falls back to the identity.
Quaternion normalisedQuaternion(Quaternion q) {
  const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (!(n > 0)) return {1, 0, 0, 0};
  return {q[0] / n, q[1] / n, q[2] / n, q[3] / n};
}

Quaternion slerp(Quaternion a, Quaternion b, float k) {
  float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  // Flipping b takes the shorter of the two arcs, since q and -q are the same rotation.
  if (d < 0) {
    for (float& c : b) c = -c;
    d = -d;
  }
  float wa = 1.0f - k, wb = k;
  // Above 0.9995 the angle is too small to divide by its sine, so plain linear weights are used
  // and the result is normalised.
  if (d <= 0.9995f) {
    const float angle = std::acos(std::min(d, 1.0f)), s = std::sin(angle);
    wa = std::sin((1.0f - k) * angle) / s;
    wb = std::sin(k * angle) / s;
  }
  return normalisedQuaternion({wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2],
                               wa * a[3] + wb * b[3]});
}

void applyTrick(const Goldfish& fish, double beats, GoldfishStance& s) {
  // p is the fraction of the trick done, clamped to 0..1. bump is 64 (p(1 - p))³, which is 0 at
  // both ends and 1 at p 0.5. turn runs smoothly from 0 to a full 2π, so every offset and rotation
  // below returns to the plain pose at the end.
  const float p = std::clamp(static_cast<float>((beats - fish.trickStart) / fish.trickLength), 0.0f, 1.0f);
  const float q = p * (1.0f - p), bump = 64.0f * q * q * q, turn = kTankTwoPi * smootherstep(p);
  const TankVec side = normalisedOr(cross(s.forward, s.up), {0, 0, 1});
  const float g = fish.trickSign;
  const TankVec vertical{0, 1, 0};
  auto turnBoth = [&](TankVec axis, float angle) {
    s.forward = turnedAbout(s.forward, axis, angle);
    s.up = turnedAbout(s.up, axis, angle);
  };
  switch (fish.trick) {
    case 1:
      turnBoth(side, -0.6f * bump);
      s.position.y -= 0.008f * bump;
      break;
    case 2:
      s.up = turnedAbout(s.up, s.forward, g * turn);
      break;
    case 3: {
      // The loop's radius depends on how far home sits below 0.39: a home y of 0.33 gives 0.03,
      // while 0.21 gives 0.09, which is clamped to 0.05.
      const float r = std::clamp((0.39f - fish.home.y) / 2.0f, 0.025f, 0.05f);
      s.position = s.position + (s.up * (1.0f - std::cos(turn)) + s.forward * std::sin(turn)) * r;
      turnBoth(side, turn);
      break;
    }
    case 4:
      // A horizontal circle of radius 0.06 while the fish yaws a full turn, banking by up to 0.35
      // rad halfway through.
      s.position = s.position + (s.forward * std::sin(turn) - side * (g * (1.0f - std::cos(turn)))) * 0.06f;
      turnBoth(vertical, g * turn);
      s.up = turnedAbout(s.up, normalisedOr(s.forward, {1, 0, 0}), -0.35f * g * bump);
      break;
    case 5:
      turnBoth(vertical, g * turn);
      s.position.y += 0.015f * bump;
      break;
    default:
      break;
  }
}

}  // namespace

GoldfishStance goldfishPose(const Goldfish& fish, double beats) {
  const float s = smootherstep(fish.kind5Blend);
  const auto twoBeats = static_cast<float>(std::fmod(beats, 2.0));
  // A yaw of 0.12 rad over two beats, doubled for a fish fully of kind 5, whose up also rocks by
  // up to 0.25 rad; the bob below repeats once per beat.
  const float sway = (s + 1.0f) * 0.12f * std::sin(kTankPi * twoBeats);
  GoldfishStance stance;
  stance.forward = turnedAboutVertical(fish.facing, sway);
  stance.up = turnedAbout({0, 1, 0}, normalisedOr(stance.forward, {1, 0, 0}),
                          0.25f * s * std::cos(kTankPi * twoBeats));
  stance.position = fish.home + TankVec{0, 0.008f * std::sin(kTankTwoPi * twoBeats), 0};
  if (fish.trick != 0) applyTrick(fish, beats, stance);
  stance.forward = normalisedOr(stance.forward, {1, 0, 0});
  // Tricks can leave up slightly off perpendicular; removing its forward part restores an
  // orthonormal pair.
  stance.up = normalisedOr(stance.up - stance.forward * dot(stance.up, stance.forward), {0, 1, 0});
  return stance;
}

std::array<float, 4> quaternionFromAxes(TankVec forward, TankVec up) {
  const TankVec side = cross(forward, up);
  // Columns forward, up, side: m[row][column].
  const float m00 = forward.x, m10 = forward.y, m20 = forward.z;
  const float m01 = up.x, m11 = up.y, m21 = up.z;
  const float m02 = side.x, m12 = side.y, m22 = side.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  // The branch follows the largest of the trace and the diagonal entries, so the divisor stays
  // well away from zero.
  if (trace > 0) {
    const float w = std::sqrt(trace + 1.0f) / 2.0f;
    q = {w, (m21 - m12) / (4 * w), (m02 - m20) / (4 * w), (m10 - m01) / (4 * w)};
  } else if (m00 >= m11 && m00 >= m22) {
    const float r = std::sqrt(std::max(0.0f, 1.0f + m00 - m11 - m22)) * 2.0f;
    q = {(m21 - m12) / r, r / 4, (m01 + m10) / r, (m02 + m20) / r};
  } else if (m11 >= m22) {
    const float r = std::sqrt(std::max(0.0f, 1.0f + m11 - m00 - m22)) * 2.0f;
    q = {(m02 - m20) / r, (m01 + m10) / r, r / 4, (m12 + m21) / r};
  } else {
    const float r = std::sqrt(std::max(0.0f, 1.0f + m22 - m00 - m11)) * 2.0f;
    q = {(m10 - m01) / r, (m02 + m20) / r, (m12 + m21) / r, r / 4};
  }
  return normalisedQuaternion(q);
}

GoldfishStance blendedStance(const GoldfishStance& from, const GoldfishStance& to, float k) {
  const Quaternion q = slerp(quaternionFromAxes(from.forward, from.up), quaternionFromAxes(to.forward, to.up), k);
  const float w = q[0], x = q[1], y = q[2], z = q[3];
  GoldfishStance out;
  out.position = lerp(from.position, to.position, k);
  // These are the first and second columns of the quaternion's rotation matrix, which
  // quaternionFromAxes maps to forward and up.
  out.forward = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
  out.up = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
  return out;
}

}  // namespace lum
