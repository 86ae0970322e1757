/*
 * Holds the rig's shared tools and its reset. These are a spring stepped in substeps of at most
 * 1/240 s, exponential following with separate rise and fall times, and a hashed draw in [0, 1).
 */
#include "places/vol7/FireEnginesRig.h"

#include <algorithm>
#include <cmath>

#include "places/common/JourneyHash.h"

namespace lum {

int fireSpringStep(FireSpring& spring, double target, double k, double c, double d) {
  const int n = std::max(1, int(std::ceil(240 * d)));
  const double h = d / n;
  for (int i = 0; i < n; ++i) {
    spring.speed += h * (-c * spring.speed - k * (spring.value - target));
    spring.value += h * spring.speed;
  }
  return n;
}

double fireFollow(double x, double goal, double rising, double falling, double d) {
  // With rising 0.5 and d 0.1, x keeps exp(−0.2) ≈ 0.82 of its gap.
  return goal + (x - goal) * std::exp(-d / (x < goal ? rising : falling));
}

double fireDraw(std::uint32_t seed, std::uint32_t n, std::uint32_t kind) {
  return double(journeyHash((n * 0x9E3779B1u + kind) ^ seed)) * 0x1.0p-32;
}

void FireEnginesRig::reset(std::uint32_t seedValue) {
  *this = FireEnginesRig{};
  // The seed must be set before `drawIdleLimit`, which reads it with `actCount` 0, giving a limit
  // in [1.5, 3.5).
  seed = seedValue;
  idleLimit = drawIdleLimit();
}

double FireEnginesRig::drawIdleLimit() const { return 1.5 + 2 * fireDraw(seed, actCount, kIdleLimitDraw); }

}  // namespace lum
