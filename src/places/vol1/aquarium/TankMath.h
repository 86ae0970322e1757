#pragma once
// The small vector rules of the goldfish tank: its points and directions in tank units, the turns its creatures
// make, their random draws and their eases.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "os/Random.h"

namespace lum {

struct TankVec {
  float x = 0;
  float y = 0;
  float z = 0;
  bool operator==(const TankVec&) const = default;
};

// Three rows of x, y, z and position: the columns are an object's forward, up and side and its place.
using TankTransform = std::array<float, 12>;
constexpr TankTransform kTankIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

constexpr float kTankPi = 3.14159265f;
constexpr float kTankTwoPi = 6.28318531f;

inline TankVec operator+(TankVec a, TankVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline TankVec operator-(TankVec a, TankVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline TankVec operator-(TankVec a) { return {-a.x, -a.y, -a.z}; }
inline TankVec operator*(TankVec a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline TankVec operator*(float k, TankVec a) { return a * k; }
inline float dot(TankVec a, TankVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline TankVec cross(TankVec a, TankVec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(TankVec a) { return std::sqrt(dot(a, a)); }
inline TankVec lerp(TankVec a, TankVec b, float k) { return a + (b - a) * k; }

// `a` at unit length, or `fallback` when it is no longer than `least`.
inline TankVec normalisedOr(TankVec a, TankVec fallback, float least = 0.0f) {
  const float n = length(a);
  return n > least ? a * (1.0f / n) : fallback;
}

// Turned about the vertical axis by `angle`, positive from +z towards +x.
inline TankVec turnedAboutVertical(TankVec a, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {a.x * c + a.z * s, a.y, a.z * c - a.x * s};
}

// Turned about the unit `axis` by `angle` (Rodrigues' rotation).
inline TankVec turnedAbout(TankVec a, TankVec axis, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return a * c + cross(axis, a) * s + axis * (dot(axis, a) * (1.0f - c));
}

// One step of a creature's xorshift stream, as a number in [0, 1).
inline float tankDraw(std::uint32_t& state) {
  return static_cast<float>(xorshift32(state) & 0xFFFFFFu) / 16777216.0f;
}

inline float smootherstep(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
}

// A time step held to 0..0.1 s, 0 when it is not a number.
inline float heldStep(float dt) { return std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.1f) : 0.0f; }

// The transform whose columns are forward, up, their cross product and the position.
inline TankTransform tankTransform(TankVec forward, TankVec up, TankVec position) {
  const TankVec side = normalisedOr(cross(forward, up), {0, 0, 1});
  return {forward.x, up.x, side.x, position.x, forward.y, up.y, side.y, position.y,
          forward.z, up.z, side.z, position.z};
}

}  // namespace lum
