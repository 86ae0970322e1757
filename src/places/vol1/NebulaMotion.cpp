/*
 * Works out the nebula's three music-driven values each frame. The drift adds up a rate that rises
 * with the bass, the energy springs towards loudness, and the sway springs towards a scheduled
 * swell scaled by that energy. The swell schedule depends only on the time, so the swell at any
 * moment can be worked out from `seconds` alone.
 */
#include "places/vol1/NebulaMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "os/Random.h"

namespace lum {
namespace {

constexpr double kWindowSeconds = 26;
constexpr double kEnergyTimeConstant = 0.3;
constexpr double kSwayTimeConstant = 1.1;

// A critically damped spring of time constant `tau` moved towards `goal` over `dt` in equal sub-steps.
void settle(double& position, double& rate, double goal, double dt, double tau) {
  // Velocity is updated before position in each sub-step, and the sub-steps are kept near a
  // quarter of the time constant up to the cap of 64.
  const int steps = springSubSteps(dt, tau);
  const double step = dt / steps;
  const double stiffness = 1.0 / (tau * tau);
  const double damping = 2.0 / tau;
  for (int i = 0; i < steps; ++i) {
    rate += step * (stiffness * (goal - position) - damping * rate);
    position += step * rate;
  }
}

}  // namespace

NebulaWindow nebulaWindow(std::uint64_t index) {
  // OR-ing in 1 keeps the xorshift seed nonzero, since a zero state would stay zero forever.
  const std::uint32_t seed = static_cast<std::uint32_t>(index * 2654435761u) | 1u;
  std::uint32_t state = seed;
  const double first = unit24(xorshift32(state));
  const double second = unit24(xorshift32(state));
  return {0.72 + 0.14 * first, 0.55 + 0.6 * second};
}

double nebulaSwell(double seconds) {
  const double t = std::max(seconds, 0.0) / kWindowSeconds;
  const double whole = std::floor(t);
  const double f = t - whole;
  const auto index = static_cast<std::uint64_t>(whole);
  const NebulaWindow window = nebulaWindow(index);
  // For example, 39 s falls in window 1 at 0.5 of its span. With a length of 0.8 the pulse is
  // 0.854 of the amplitude, negated because the index is odd. Past its length a window rests at 0.
  if (f >= window.length) return 0;
  const double pulse = window.amplitude * (1 - std::cos(2 * std::numbers::pi * f / window.length)) / 2;
  return index % 2 == 1 ? -pulse : pulse;
}

int springSubSteps(double dt, double timeConstant) {
  // With dt 1/60 and tau 0.3 there are 0 whole quarters, giving 1 step. With dt 0.5 there are 6
  // quarters, giving 7 steps.
  const double quarters = std::floor(dt / (timeConstant / 4));
  return static_cast<int>(std::min(quarters, 63.0)) + 1;
}

void NebulaMotion::step(double dt, double seconds, float low, float mid, float high) {
  if (!(dt > 0)) return;
  // The drift rate runs from 0.05 per second with no bass up to 0.75 once `low` reaches 0.05.
  drift_ += dt * (0.05 + 0.7 * std::clamp(20.0 * low, 0.0, 1.0));
  const double loudness = std::clamp(40.0 * (static_cast<double>(low) + mid + high) / 3, 0.0, 1.0);
  settle(energy_, energyRate_, loudness, dt, kEnergyTimeConstant);
  // `energy_` has already been moved this step, so the sway goal uses this frame's energy.
  settle(sway_, swayRate_, energy_ * nebulaSwell(seconds) * 0.3, dt, kSwayTimeConstant);
}

}  // namespace lum
