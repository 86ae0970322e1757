#pragma once
// The fixed geometry of Derizid Evi's scene: the orbit plane (the X, Y, Z axes turned by 0.05 and 0.09
// radians), the planets' orbits, the star's tilt, and the few vector operations the scene needs.
#include <array>
#include <cmath>

#include "places/vol1/SunScene.h"

namespace lum::sun {

inline constexpr double kTau = 6.283185307179586;
inline constexpr SunVector kOrbitU{0.004492055469067467, -0.049776890953851564, 0.9987502603577288};
inline constexpr SunVector kOrbitV{0.9959527326905635, 0.08987855275981559, 0};
inline constexpr SunVector kOrbitNormal{-0.08976622796944168, 0.9947080510786919, 0.04997917001480526};
inline constexpr double kTiltSin = 0.12616288469341197;
inline constexpr double kTiltCos = 0.9920095395336865;
inline constexpr double kCameraDistance = 6.4;
inline constexpr std::array<double, 3> kPlanetRadius{1.75, 2.45, 3.15};
inline constexpr std::array<double, 3> kPlanetSpeed{0.2731819698773733, 0.15324842212633139, 0.08849556770675474};
inline constexpr std::array<double, 3> kPlanetReachSquared{0.11222500119805338, 0.13322500217556957,
                                                           0.17639999599456793};

inline SunVector operator+(const SunVector& a, const SunVector& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline SunVector operator-(const SunVector& a, const SunVector& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline SunVector operator*(double k, const SunVector& a) { return {k * a[0], k * a[1], k * a[2]}; }
inline double dot(const SunVector& a, const SunVector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline SunVector cross(const SunVector& a, const SunVector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline SunVector normalize(const SunVector& a) {
  const double length = std::sqrt(dot(a, a));
  return length > 0 ? (1 / length) * a : a;
}
inline SunVector widen(const std::array<float, 3>& a) { return {a[0], a[1], a[2]}; }
inline std::array<float, 3> narrow(const SunVector& a) {
  return {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2])};
}

// Planet `k` (0 to 2) at orbit phase `phase`.
inline SunVector planetAt(std::size_t k, double phase) {
  return kPlanetRadius[k] * (std::cos(phase) * kOrbitU + std::sin(phase) * kOrbitV);
}

// s³(10 − 15s + 6s²) for s clamped to 0..1.
inline double smootherstep(double s) {
  s = s < 0 ? 0 : (s > 1 ? 1 : s);
  return s * s * s * (10 - 15 * s + 6 * s * s);
}

// A unit vector square to `direction`: the first of two tangents taken against Y, or X near the poles.
inline SunVector firstTangent(const SunVector& direction) {
  const SunVector reference = std::abs(direction[1]) >= 0.9 ? SunVector{1, 0, 0} : SunVector{0, 1, 0};
  return normalize(cross(reference, direction));
}

}  // namespace lum::sun
