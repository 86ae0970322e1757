/*
 * Steps two beat followers once per frame, each through a critically damped spring on its rate.
 * The clock's spring aims at the tempo guess plus an onset correction, and the glide's spring aims
 * at a moving target position. When landing, both ease the phase to rest instead.
 */
#include "hearing/BeatClock.h"

#include <algorithm>
#include <cmath>

namespace lum {

double landPhase(double& phase, double rate, double dt) {
  const double rest = std::floor(phase) + 1 - 0.01;
  // Capping the speed at sqrt(24 × distance) brakes at 12 beats/s². For example, at phase 2.5 the
  // rest point is 2.99, so the cap is about 3.4.
  const double speed = std::min(std::sqrt(24 * std::max(0.0, rest - phase)), rate);
  phase = std::min(std::max(phase, rest), phase + dt * speed);
  return speed;
}

void BeatClock::advance(double dt, float guess, float confidence, bool onset, bool longSilence, bool landing) {
  if (!(dt > 0 && dt <= 1)) return;
  if (guess >= 60.0f && guess <= 200.0f && confidence >= 0.4f) tempo = guess;
  if (onset) {
    const double fraction = phase - std::floor(phase);
    phaseError = fraction > 0.5 ? 1 - fraction : -fraction;
  }
  const double desired = longSilence ? 0.0 : tempo / 60 + 0.35 * phaseError;
  // The constants are 1/1.4² and 2/1.4, which make a critically damped spring with a 1.4 s time
  // constant. The glide below uses 0.15 s.
  velocity += dt * ((desired - rate) * 0.5102040816326531 - 1.4285714285714286 * velocity);
  rate = std::max(0.0, rate + dt * velocity);
  shownRate = rate;
  if (landing)
    shownRate = landPhase(phase, rate, dt);
  else
    phase += dt * rate;
  phaseError *= std::exp(-dt / 1.4);
}

void BeatGlide::step(double dt, double targetBeats, double targetRate, bool landing) {
  if (!(dt > 0 && dt <= 1)) return;
  const int steps = std::max(1, int(std::ceil(dt / 0.05)));
  const double h = dt / steps;
  for (int k = 1; k <= steps; ++k) {
    const double goal = targetBeats - targetRate * (dt - k * h);
    double error = goal - phase;
    // Only the fraction of a beat is corrected, so the glide never runs whole beats to catch up.
    error -= std::round(error);
    const double desired = 3 * error + std::max(0.0, targetRate);
    velocity += h * ((desired - rate) * 44.44444444444445 - 13.333333333333334 * velocity);
    rate = std::max(0.0, rate + h * velocity);
    if (landing)
      shownRate = landPhase(phase, rate, h);
    else
      phase += h * rate;
  }
  if (!landing) shownRate = rate;
}

}  // namespace lum
