#pragma once
// The 1906 arrival's small arithmetic, shared by its shape builders, its crowd
// and its posing: the three-float vector helpers of the volume, the eased step
// and a direction with a fallback for a vector too short to turn.
#include <algorithm>
#include <numbers>

#include "places/vol5/DepartureVectors.h"

namespace lum::arrival {

using departure::add;
using departure::cross;
using departure::dot;
using departure::length;
using departure::mul;
using departure::sub;
using Vector3 = departure::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;

// t^2 (3 - 2t) of t clamped to 0..1.
inline float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// v over its length, or the fallback when that length is not above `least`.
inline Vector3 normalOr(const Vector3 &v, float least, const Vector3 &fallback) {
  const float len = length(v);
  return len > least ? mul(v, 1.0f / len) : fallback;
}

}  // namespace lum::arrival
