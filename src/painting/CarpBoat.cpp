#include "painting/CarpBoat.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr std::array<float, 9> kX{-4.0f, -1.6f, -0.9f, -0.3f, 0.18f, 0.5f, 0.7f, 1.0f, 1.7f};
constexpr std::array<float, 9> kY{-0.92f, -0.86f, -0.8f, -0.74f, -0.665f, -0.6f, -0.54f, -0.515f, -0.505f};
constexpr float kWaitSpeed = 2.4f;

// A Catmull-Rom segment's value and derivative at t through p0..p3.
std::array<float, 2> catmullRom(float p0, float p1, float p2, float p3, float t) {
  const float value = 0.5f * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                              (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
  const float slope =
      0.5f * ((-p0 + p2) + 2 * (2 * p0 - 5 * p1 + 4 * p2 - p3) * t + 3 * (-p0 + 3 * p1 - 3 * p2 + p3) * t * t);
  return {value, slope};
}

}  // namespace

CarpBoatPlace boatRoute(float u) {
  if (u < 0.0f) {
    CarpBoatPlace start = boatRoute(0.0f);
    start.position[0] += std::max(-4.0f, u) * kWaitSpeed;
    start.speed = kWaitSpeed;
    return start;
  }
  u = std::min(u, 8.0f);
  const int k = std::min(static_cast<int>(std::floor(u)), 7);
  const auto at = [k](int offset) { return static_cast<std::size_t>(std::clamp(k + offset, 0, 8)); };
  const float t = u - static_cast<float>(k);
  const std::array<float, 2> x = catmullRom(kX[at(-1)], kX[at(0)], kX[at(1)], kX[at(2)], t);
  const std::array<float, 2> y = catmullRom(kY[at(-1)], kY[at(0)], kY[at(1)], kY[at(2)], t);
  return {{x[0], y[0]}, std::hypot(x[1], y[1])};
}

}  // namespace lum
