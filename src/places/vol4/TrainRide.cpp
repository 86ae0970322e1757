/*
 * Steps the Express's ride once per hearing. hear cleans the time step, advances the night clock,
 * judges whether sound is present, moves the train and passes the highs to the stars. move drives
 * the speed toward a multiple of the beat rate and integrates the journey. It also derives the
 * acceleration that sets the lean's target, eases the lean there with a spring, and rotates kick
 * pulses through four slots. started draws the journey and night clock from the launch seed unless
 * seeds are fixed.
 */
#include "places/vol4/TrainRide.h"

#include <algorithm>
#include <cmath>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"

namespace lum {
namespace {

constexpr std::uint32_t kJourneyTag = 0x45585053;  // EXPS
constexpr std::uint32_t kNightTag = 0x45585054;    // EXPT
constexpr double kCap = 1e9;
// The ride's constants were chosen in single precision; widening them keeps the motion the same.
constexpr double kSpeedPerBeat = double(2.6f);
constexpr double kMostLean = double(0.28f);
constexpr double kLeanAcceleration = double(2.7468f);

// Multiplies with 32-bit wraparound, keeps the top 24 bits and divides by 2^24, giving a value in
// [0, 1).
double seededUnit(std::uint32_t seed) { return double((seed * 2654435761u) >> 8) / 16777216.0; }

// Negative, infinite or NaN steps count as 0, so no clock runs backward.
double usableStep(double dt) { return dt >= 0.0 && std::isfinite(dt) ? dt : 0.0; }

}  // namespace

TrainRide TrainRide::started(std::uint32_t launch, bool fixedSeeds) {
  TrainRide ride;
  ride.stars = TrainStars::seeded(launch);
  if (!fixedSeeds) {
    ride.journey = seededUnit(seedFor(launch, kJourneyTag)) * 2600.0;
    ride.nightClock = seededUnit(seedFor(launch, kNightTag)) * 3600.0;
  }
  return ride;
}

bool trainHearsSound(const Hearing& hearing) {
  if (hearing.wave.empty()) return false;
  double sum = 0;
  for (float sample : hearing.wave) sum += double(sample) * double(sample);
  return std::sqrt(sum / double(hearing.wave.size())) > 0.02;
}

double trainHighs(const Hearing& hearing) {
  // With 32 bands the top third is bands 22 to 31. A NaN band adds 0 but still counts in the mean.
  const std::size_t top = hearing.bands ? hearing.bandCount / 3 : 0;
  if (top == 0) return 0;
  double sum = 0;
  for (std::size_t i = hearing.bandCount - top; i < hearing.bandCount; ++i) {
    const double level = hearing.bands[i];
    sum += std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
  }
  return sum / double(top);
}

TrainHeard TrainRide::hear(const Hearing& hearing) {
  aspect = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  // The aspect follows the window even while paused, and everything else holds still.
  if (hearing.paused) return {};
  const double dt = usableStep(hearing.dt);
  nightClock = std::fmod(nightClock + dt, 3600.0);
  const bool sound = trainHearsSound(hearing);
  // The night clock takes the whole step, but the motion takes at most 0.1 s, so one long frame
  // cannot throw the train far.
  if (dt > 0) move(hearing, sound, std::min(dt, 0.1));
  const double highs = trainHighs(hearing);
  return {stars.update(highs, hearing.onset, hearing.beats, hearing.rate, sound, dt), highs};
}

void TrainRide::move(const Hearing& hearing, bool sound, double step) {
  silence = sound ? 0.0 : silence + step;
  const bool steady = silence <= 2.5 && hearing.rate > 0 && std::isfinite(hearing.rate);
  // At 2 beats a second the target is 10.4; the cap of 30 is reached near 5.77 beats a second.
  const double target = steady ? std::min(30.0, 2.0 * kSpeedPerBeat * hearing.rate) : 0.0;
  const double previous = speed;
  // This is a 3 s exponential approach that does not depend on frame rate: a 0.1 s step closes
  // about 3.3% of the gap.
  speed += (target - speed) * (1.0 - std::exp(-step / 3.0));
  acceleration = (speed - previous) / step;
  journey += step * speed;
  // Positive acceleration gives a negative lean of at most 0.28. An acceleration of 2.7468 gives
  // tanh(1), a lean of about −0.21.
  swayTo(std::isfinite(acceleration) ? -kMostLean * std::tanh(acceleration / kLeanAcceleration) : 0.0, step);
  pulse(hearing.kick, step);
}

// A critically damped spring of rate 5 a second, stepped exactly so that long frames neither overshoot nor ring.
void TrainRide::swayTo(double target, double step) {
  const double offset = lean - target;
  // This is the exact solution with the target held through the step: offset (x0 + (v0 +
  // 5x0)t)e^(−5t), and its derivative for the speed.
  const double w = step * (5.0 * offset + leanSpeed);
  const double decay = std::exp(-5.0 * step);
  leanSpeed = (leanSpeed - 5.0 * w) * decay;
  lean = target + (offset + w) * decay;
}

void TrainRide::pulse(bool kick, double step) {
  for (double& age : pulseAge) age = std::min(age + step, kCap);
  sincePulse = std::min(sincePulse + step, kCap);
  // Ages are capped so they never reach infinity. A kick within 0.3 s of the last pulse is
  // ignored, and a new pulse takes the slot used four pulses before.
  if (!kick || sincePulse < 0.3) return;
  pulseAge[nextPulse] = 0;
  nextPulse = (nextPulse + 1) % 4;
  sincePulse = 0;
}

}  // namespace lum
