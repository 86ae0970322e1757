/*
 * Keeps the plaza eye moving between seven fixed framings. Each call to step counts the beats
 * heard and may pick a new framing by hashing the section and bar. It then eases pitch, yaw and
 * distance toward that framing with a damped spring. All state lives in the PlazaEye fields, so
 * step is meant to be called once per frame with that frame's seconds.
 */
#include "places/vol5/PlazaEye.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// Single-precision angles, as the framings were first measured.
constexpr PlazaFraming kFramingRows[PlazaEye::kFramings] = {
    {0.5, 0, 84},
    {double(0.56f), double(-0.42f), 84},
    {double(0.56f), double(0.42f), 84},
    {double(0.66f), 0, 50},
    {double(0.7f), double(-0.42f), 50},
    {double(0.7f), double(0.42f), 50},
    {double(1.5707963f), 0, 84},
};

constexpr double kStiffness = 2.1511111111111116;
constexpr double kDamping = 2.9333333333333336;

// Speed is updated first and the new speed then moves the value. With d 0.1, value 0, target 1 and
// speed 0, the speed becomes 0.215 and the value 0.0215.
void spring(double& value, double& speed, double target, double d) {
  speed += d * (kStiffness * (target - value) - kDamping * speed);
  value += d * speed;
}

}  // namespace

// Out-of-range framings clamp to the ends of the table: -3 reads row 0 and 9 reads row 6.
PlazaFraming PlazaEye::framingOf(std::int32_t framing) { return kFramingRows[std::clamp(framing, 0, kFramings - 1)]; }

PlazaEye PlazaEye::at(std::int32_t framing) {
  PlazaEye eye;
  eye.framing = std::clamp(framing, 0, kFramings - 1);
  const PlazaFraming row = framingOf(eye.framing);
  eye.pitch = row.pitch;
  eye.yaw = row.yaw;
  eye.distance = row.distance;
  return eye;
}

// Both the positions and the speeds must be within tolerance, so a framing still in flight never
// counts as settled.
bool PlazaEye::settled(const PlazaFraming& target) const {
  return std::abs(target.pitch - pitch) < 0.01 && std::abs(target.yaw - yaw) < 0.01 && std::abs(pitchSpeed) < 0.005 &&
         std::abs(yawSpeed) < 0.005 && std::abs(target.distance - distance) < 0.5 && std::abs(distanceSpeed) < 0.25;
}

void PlazaEye::step(double dt, std::int32_t section, double beats) {
  // A non-finite or non-positive dt leaves everything untouched, beat counting included.
  if (!std::isfinite(dt) || dt <= 0) return;
  // Without finite beats the last bar is kept, so no move can come from a bar change.
  const double bar = std::isfinite(beats) ? std::floor(beats / 32) : lastBar;
  PlazaFraming target = framingOf(framing);
  const bool still = settled(target);
  if (std::isfinite(beats)) {
    const double rise = beats - lastBeats;
    // Only forward steps under 4 beats count, so seeks and jumps add nothing. The first call only
    // records lastBeats.
    if (started && rise > 0 && rise < 4) beatsCounted += rise;
    lastBeats = beats;
  }
  if (started && (bar != lastBar || section != lastSection) && still && beatsCounted >= 64) {
    const std::uint32_t mixed = std::uint32_t(section) * 7919u + std::uint32_t(std::int64_t(std::fmod(bar, 65536.0)));
    const std::uint32_t q = (mixed * 2654435761u) >> 12;
    // The framing moves forward by 1 to 6, modulo 7, so it always changes. From 3 with q % 6 equal
    // to 2 it becomes (3 + 1 + 2) % 7 = 6.
    framing = (framing + 1 + std::int32_t(q % 6)) % kFramings;
    ++moves;
    beatsCounted = 0;
    target = framingOf(framing);
  }
  lastSection = section;
  lastBar = bar;
  started = true;
  // The step is capped at 0.1 s so that a long frame cannot throw the spring far past its target.
  const double d = std::min(dt, 0.1);
  spring(pitch, pitchSpeed, target.pitch, d);
  spring(yaw, yawSpeed, target.yaw, d);
  spring(distance, distanceSpeed, target.distance, d);
}

}  // namespace lum
