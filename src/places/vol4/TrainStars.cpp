/*
 * Decides when to throw shooting stars and lays them out. update ages the stars, tracks how long
 * sound has lasted and keeps a slow mean of the highs. When an onset comes after 4 s of sound and
 * outside 16 beats of the last shower, the highs are compared with that mean. A ratio of 1.8
 * throws one star, 2.1 two and 2.4 three. throwShower hashes the counter into a shared side, angle
 * and place, then jitters each star around them.
 */
#include "places/vol4/TrainStars.h"

#include <algorithm>
#include <cmath>

#include "os/LaunchSeed.h"
#include "os/Random.h"

namespace lum {
namespace {

constexpr std::uint32_t kStarsTag = 0x45585052;  // EXPR
constexpr double kAgeCap = 1e9;

double hashedUnit(std::uint32_t x) { return double(lowbias32(x) >> 8) / 16777216.0; }

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

int starsForRatio(double ratio) {
  if (ratio >= 2.4) return 3;
  if (ratio >= 2.1) return 2;
  return ratio >= 1.8 ? 1 : 0;
}

}  // namespace

TrainStars TrainStars::seeded(std::uint32_t launch) {
  TrainStars stars;
  stars.counter = seedFor(launch, kStarsTag);
  return stars;
}

bool TrainStars::barred(double beat) const {
  // A beat behind the last shower lifts the bar, and a non-finite beat never bars.
  return std::isfinite(beat) && hasShower && beat >= lastShowerBeat && beat - lastShowerBeat < 16.0;
}

int TrainStars::update(double highs, bool onset, double beat, double rate, bool sound, double dt) {
  if (!(dt > 0.0) || !std::isfinite(dt)) return 0;
  const double step = std::min(dt, 0.1);
  for (TrainStar& each : star) each.age = std::min(each.age + step, kAgeCap);
  const double h = std::clamp(finiteOrZero(highs), 0.0, 1.0);
  const bool isBarred = barred(beat);
  heardFor = sound ? heardFor + step : 0.0;
  int count = 0;
  if (!isBarred && onset && sound && heardFor >= 4.0) {
    // Highs of 0.45 over a mean of 0.2 give 2.25, which throws two stars. The 0.001 floor keeps a
    // silent mean from dividing by zero.
    const double ratio = h / std::max(0.001, meanHighs);
    count = starsForRatio(ratio);
    if (count > 0) throwShower(count, ratio, beat, rate);
  }
  // The mean moves only after the judgement, with a 4 s time constant, so an onset is not compared
  // with itself.
  meanHighs += (h - meanHighs) * (1.0 - std::exp(-step / 4.0));
  return count;
}

void TrainStars::throwShower(int count, double ratio, double beat, double rate) {
  hasShower = true;
  lastShowerBeat = finiteOrZero(beat);
  // The counter steps once per shower, so a given launch repeats the same sequence of showers.
  const std::uint32_t w = lowbias32(counter * 0x9E3779B9u + 0x5EEDu);
  counter += 1;
  const float side = hashedUnit(w + 1) < 0.5 ? -1.0f : 1.0f;
  const double baseAngle = 0.44 + 0.43 * hashedUnit(w + 2);
  const double baseX = 0.45 * (2.0 * hashedUnit(w + 3) - 1.0);
  const double baseY = 0.2 + 0.12 * hashedUnit(w + 4);
  // At 2 beats a second the stars start 0.125 s apart, and star k waits with age −k·gap.
  const double gap = rate > 0.0 && std::isfinite(rate) ? 0.25 / rate : 0.15;
  // A ratio of 1.8 gives 0.5, and 2.4 or more gives 1.
  const double brightness = std::clamp(0.5 + 0.5 * (ratio - 1.8) / 0.6, 0.5, 1.0);
  for (int k = 0; k < count; ++k) {
    const std::uint32_t key = w + 16u * std::uint32_t(k + 1);
    const std::uint32_t s = lowbias32(key);
    const double angle = baseAngle + 0.1 * (hashedUnit(key) - 0.5);
    TrainStar& each = star[std::size_t(k)];
    each.start = {float(std::clamp(baseX + 0.1 * (2.0 * hashedUnit(s + 1) - 1.0), -0.45, 0.45)),
                  float(std::clamp(baseY + 0.1 * (2.0 * hashedUnit(s + 2) - 1.0), 0.2, 0.32))};
    each.direction = {side * float(std::cos(angle)), float(-std::sin(angle))};
    each.brightness = float(brightness);
    each.age = -k * gap;
  }
}

}  // namespace lum
