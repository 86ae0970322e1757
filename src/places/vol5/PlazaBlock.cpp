/*
 * Builds the toll plaza's frame block from the eye's pitch, yaw and distance, the aspect, the
 * clock and the lanes. It clamps the view so the eye never looks too shallow or too far away, and
 * writes empty car slots with a marker.
 */
#include "places/vol5/PlazaBlock.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr double kStraightDown = double(1.5707963f);

}  // namespace

PlazaBlock plazaBlock(float aspect, double pitch, double yaw, double distance,
                      std::span<const PlazaLane, PlazaLane::kLanes> lanes, double clock) {
  PlazaBlock block;
  const float a = std::max(aspect, 0.1f);
  // A picture narrower than 16:9 widens the zoom: at aspect 1 it is 0.42 × 1.78, about 0.747, and
  // the factor never exceeds 1.8.
  const float zoom = a < 16.0f / 9.0f ? 0.42f * std::min((16.0f / 9.0f) / a, 1.8f) : 0.42f;
  const double lowest = std::atan(double(zoom)) + 0.1;
  // Pitch is held between the lowest the zoom allows and straight down; a NaN pitch takes the
  // lowest.
  const double p = std::isnan(pitch) ? lowest : std::min(std::max(pitch, lowest), kStraightDown);
  const double tilt = (M_PI / 2 - p) / 1.0707963;
  const double far = std::isfinite(distance) ? std::clamp(distance, 50.0, 84.0) : 84.0;
  const double look = 2 + 20 * tilt * (far / 84) * (far / 84);
  const double forward[3] = {std::cos(yaw) * std::cos(p), -std::sin(p), -std::sin(yaw) * std::cos(p)};
  block.view[0] = a;
  block.view[1] = zoom;
  block.view[2] = std::isfinite(clock) ? float(std::fmod(clock, 4096.0)) : 0.0f;
  block.eye[0] = float(look - far * forward[0]);
  block.eye[1] = float(-far * forward[1]);
  block.eye[2] = float(-far * forward[2]);
  block.across[0] = float(std::sin(yaw));
  block.across[2] = float(std::cos(yaw));
  block.upward[0] = float(std::cos(yaw) * std::sin(p));
  block.upward[1] = float(std::cos(p));
  block.upward[2] = float(-std::sin(yaw) * std::sin(p));
  for (int i = 0; i < 3; ++i) block.forward[i] = float(forward[i]);
  for (int j = 0; j < PlazaLane::kLanes; ++j) {
    const PlazaLane& lane = lanes[std::size_t(j)];
    const int count = std::clamp(lane.count, 0, PlazaLane::kMostCars);
    block.counts[j] = float(count);
    block.lifts[j] = float(std::clamp(lane.liftTimer / 0.12, 0.0, 1.0));
    for (int i = 0; i < PlazaLane::kMostCars; ++i) {
      float* record = block.cars[j][i];
      if (i < count) {
        const PlazaCar& car = lane.cars[i];
        record[0] = float(car.middle);
        record[1] = float(car.kind);
        record[2] = float(car.colour);
        record[3] = car.random;
      } else {
        // Slots past the lane's count get a middle far off the road and kind -1.
        record[0] = -10000;
        record[1] = -1;
      }
    }
  }
  return block;
}

}  // namespace lum
