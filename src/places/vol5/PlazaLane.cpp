/*
 * Runs the plaza's lanes of cars in small fixed sub-steps. Each car speeds up toward a cruise
 * speed, held back by a braking speed that falls to zero at its limit. That limit is the gate line
 * until the car is let go, and always a gap behind the car ahead. New cars are drawn from the
 * lane's serial through hashed keys, and a car that cannot be placed rolls the serial back. fill
 * lays out the queues, letGo releases the front waiting car, and drive advances time and refills
 * the lanes.
 */
#include "places/vol5/PlazaLane.h"

#include <algorithm>
#include <cmath>

#include "places/common/JourneyHash.h"

namespace lum {
namespace {

constexpr double kGap = double(1.9f);
constexpr double kLift = double(0.36f);
constexpr double kUnlimited = 1e9;

constexpr PlazaCarMeasures kKinds[4] = {
    {4.75f, 1.85f, 0.98f, 1.45f}, {4.85f, 1.95f, 1.12f, 1.74f}, {5.6f, 2.02f, 1.18f, 1.88f}, {5.3f, 2.0f, 1.1f, 2.0f}};

// The kind must be 0 to 3, which draw guarantees.
double halfLength(const PlazaCar& car) { return 0.5 * double(kKinds[car.kind].length); }

// The middle a car may reach: short of the gate line while it waits, and never into the car ahead.
double limitOf(const PlazaCar& car, const PlazaCar* ahead) {
  double limit = car.letGo ? kUnlimited : PlazaLane::kGateLine - halfLength(car);
  // Example: with the car ahead at middle 0 and both cars of kind 0 (half length 2.375), the limit
  // is 0 - 2.375 - 1.9 - 2.375 = -6.65.
  if (ahead) limit = std::min(limit, ahead->middle - halfLength(*ahead) - kGap - halfLength(car));
  return limit;
}

// The middle a new car at the back of the lane would take, behind the last one.
double behindLast(const PlazaLane& lane, const PlazaCar& car) {
  const PlazaCar& last = lane.cars[lane.count - 1];
  return last.middle - halfLength(last) - kGap - halfLength(car);
}

void driveLane(PlazaLane& lane, int index, double h) {
  const PlazaCar* ahead = nullptr;
  for (int i = 0; i < lane.count; ++i) {
    PlazaCar& car = lane.cars[i];
    const double limit = limitOf(car, ahead);
    const double cruise = car.letGo ? 26.0 : 24.0;
    // This is the speed from which braking at 60 per second squared stops exactly at the limit (v²
    // = 2·60·distance). With 1.2 left it is sqrt(144) = 12.
    const double braking = std::sqrt(120 * std::max(0.0, limit - car.middle));
    car.speed = std::max(0.0, std::min({car.speed + 60 * h, cruise, braking}));
    // A car already past its limit stays where it is rather than moving back; otherwise it
    // advances by at most h·speed and never past the limit.
    car.middle = std::min(std::max(car.middle, limit), car.middle + h * car.speed);
    ahead = &car;
  }
  // Cars are stored front first, so only the front car can leave, at most one per sub-step.
  if (lane.count > 0 && lane.cars[0].middle > PlazaLane::kLeave) {
    std::copy(lane.cars + 1, lane.cars + lane.count, lane.cars);
    --lane.count;
  }
  if (lane.count >= PlazaLane::kMostCars) return;
  const std::uint32_t before = lane.serial;
  PlazaCar car = lane.draw(index);
  // A new car whose place behind the last car would lie before kBirth is dropped, and the serial
  // is restored so the same car is drawn next time.
  if (lane.count > 0 && behindLast(lane, car) < PlazaLane::kBirth) {
    lane.serial = before;
    return;
  }
  car.middle = PlazaLane::kBirth;
  car.speed = 24;
  lane.cars[lane.count++] = car;
}

}  // namespace

PlazaCarMeasures plazaCarMeasures(std::int32_t kind) { return kKinds[std::clamp(kind, 0, 3)]; }

PlazaCar PlazaLane::draw(int index) {
  const std::uint32_t j = std::uint32_t(index);
  const std::uint32_t kindKey = journeyHash(2654435770u + 16 * j);
  const std::uint32_t lookKey = journeyHash(2654435773u + 16 * j);
  const std::uint32_t colourKey = journeyHash(2654435771u + 16 * j);
  PlazaCar car;
  const float kind = journeyUnit(serial + kindKey);
  // Cut points of 0.4, 0.75 and 0.9 on the unit value give kinds 0 to 3 in shares of 40, 35, 15
  // and 10 hundredths of that value's range.
  car.kind = kind < 0.4f ? 0 : kind < 0.75f ? 1 : kind < 0.9f ? 2 : 3;
  // The min keeps a unit value of 1 from giving colour 12.
  car.colour = std::min(11, std::int32_t(12 * journeyUnit(serial + colourKey)));
  car.random = journeyUnit(serial + lookKey);
  serial = (serial + 1) % kSerials;
  return car;
}

void PlazaLane::fill(std::span<PlazaLane, kLanes> lanes, std::uint32_t serial) {
  for (int j = 0; j < kLanes; ++j) {
    PlazaLane& lane = lanes[std::size_t(j)];
    lane = PlazaLane{};
    lane.serial = serial % kSerials;
    double front = kGateLine;
    while (lane.count < kMostCars) {
      const std::uint32_t before = lane.serial;
      PlazaCar car = lane.draw(j);
      // The first car's front sits on the gate line; for kind 0 its middle is -5 - 2.375 = -7.375.
      car.middle = front - halfLength(car);
      if (car.middle < kBirth) {
        lane.serial = before;
        break;
      }
      lane.cars[lane.count++] = car;
      front = car.middle - halfLength(car) - kGap;
    }
  }
}

bool PlazaLane::letGo(PlazaLane& lane) {
  for (int i = 0; i < lane.count; ++i) {
    PlazaCar& car = lane.cars[i];
    if (car.letGo) continue;
    // Only the front waiting car is checked. If its front is more than 8 short of the gate line,
    // no car is released.
    if (kGateLine - (car.middle + halfLength(car)) > 8) return false;
    car.letGo = true;
    lane.liftTimer = kLift;
    return true;
  }
  return false;
}

void PlazaLane::drive(std::span<PlazaLane, kLanes> lanes, double dt) {
  if (!std::isfinite(dt) || dt <= 0) return;
  const double d = std::min(dt, 0.1);
  for (PlazaLane& lane : lanes) lane.liftTimer = std::max(0.0, lane.liftTimer - d);
  // Sub-steps of about 1/120 s each: a capped d of 0.1 gives 12 steps with h ≈ 0.00833.
  const int steps = std::max(int(std::ceil(120 * d)), 1);
  const double h = d / steps;
  for (int s = 0; s < steps; ++s) {
    for (int j = 0; j < kLanes; ++j) driveLane(lanes[std::size_t(j)], j, h);
  }
}

}  // namespace lum
