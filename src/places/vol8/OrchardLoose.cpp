/*
 * Steps loose bodies, apples falling off trees and leaves torn from crowns, by fixed substeps of
 * at most 1/120 s, and turns them into records for drawing. A shared body turns its orientation
 * quaternion by its spin over each substep and can tell whether its position and velocity are
 * finite. An apple falls, bounces, rolls with friction and comes to rest for good; a leaf starts
 * on a crown's surface and drifts in the wind and its turbulence until it leaves the orchard's
 * box. Any body that turns non-finite or leaves the box is made inactive.
 */
#include "places/vol8/OrchardLoose.h"

#include <algorithm>
#include <cmath>

#include "places/vol8/OrchardCells.h"

namespace lum {
namespace {

// At least one substep, e.g. dt = 0.05 gives 6 substeps of about 8.3 ms.
int substepsFor(double dt) { return std::max(static_cast<int>(std::ceil(dt * 120)), 1); }

float finiteLane(double value) { return std::isfinite(value) ? static_cast<float>(value) : 0.0f; }

}  // namespace

// spin is taken as an angular velocity in rad/s; the rotation by rate times h about its axis
// multiplies the orientation from the left.
void OrchardLooseBody::turn(double h) {
  const double rate = std::sqrt(spin[0] * spin[0] + spin[1] * spin[1] + spin[2] * spin[2]);
  // No time step, no spin or a non-finite spin leaves the orientation unchanged.
  if (!(h > 0) || !std::isfinite(rate) || rate <= 1e-9) return;
  const double half = rate * h / 2;
  const double s = std::sin(half) / rate;
  const std::array<double, 4> r = {std::cos(half), s * spin[0], s * spin[1], s * spin[2]};
  const std::array<double, 4>& q = orientation;
  std::array<double, 4> turned = {r[0] * q[0] - r[1] * q[1] - r[2] * q[2] - r[3] * q[3],
                                  r[0] * q[1] + r[1] * q[0] + r[2] * q[3] - r[3] * q[2],
                                  r[0] * q[2] - r[1] * q[3] + r[2] * q[0] + r[3] * q[1],
                                  r[0] * q[3] + r[1] * q[2] - r[2] * q[1] + r[3] * q[0]};
  const double norm = std::sqrt(turned[0] * turned[0] + turned[1] * turned[1] + turned[2] * turned[2] +
                                turned[3] * turned[3]);
  // Renormalising stops drift over many substeps; a degenerate result falls back to no rotation.
  if (!std::isfinite(norm) || norm <= 1e-12) {
    orientation = {1, 0, 0, 0};
    return;
  }
  for (double& v : turned) v /= norm;
  orientation = turned;
}

bool OrchardLooseBody::finite() const {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(vx) && std::isfinite(vy) &&
         std::isfinite(vz);
}

OrchardLooseRecord OrchardLooseBody::record() const {
  OrchardLooseRecord out;
  // An inactive body keeps the record's defaults.
  if (active) out = {finiteLane(x), finiteLane(y), finiteLane(z), finiteLane(size), 0, 1, 0, 0};
  const double w = std::clamp(orientation[0], -1.0, 1.0);
  const double s = std::sqrt(std::max(1 - w * w, 0.0));
  // Near the identity rotation the axis is ill-defined, so the values set above stand.
  if (s >= 0.000001) {
    out.axisX = static_cast<float>(orientation[1] / s);
    out.axisY = static_cast<float>(orientation[2] / s);
    out.axisZ = static_cast<float>(orientation[3] / s);
    // The rotation angle is twice the arccosine of the quaternion's real part.
    out.angle = static_cast<float>(2 * std::acos(w));
  }
  return out;
}

void OrchardFallenApple::step(double dt) {
  if (!active || resting || !(dt > 0)) return;
  const int n = substepsFor(dt);
  const double h = dt / n;
  for (int i = 0; i < n; ++i) {
    vy -= 9.81 * h;
    x += h * vx;
    y += h * vy;
    z += h * vz;
    // The apple's centre sits one radius above the ground at y = 0.
    const bool grounded = y <= size + 0.0001;
    if (grounded) {
      y = size;
      // A landing faster than 0.45 m/s bounces back at 32% of its speed, so -2 m/s returns at
      // 0.64; slower landings stop.
      vy = vy < -0.45 ? -0.32 * vy : 0;
      // On the ground horizontal speed decays by e every 1/3.2 s.
      const double grip = std::exp(-3.2 * h);
      vx *= grip;
      vz *= grip;
      // Rolling without slipping.
      spin = {vz / size, 0, -vx / size};
    }
    turn(h);
    // Rest is final: step returns at once for a resting apple.
    if (grounded && vy == 0 && std::sqrt(vx * vx + vz * vz) < 0.03) {
      resting = true;
      vx = vy = vz = 0;
      spin = {0, 0, 0};
      break;
    }
  }
  if (!finite()) active = false;
}

void OrchardTornLeaf::start(int column, int row, std::uint64_t count, std::uint32_t seed) {
  // The throw count is mixed with the seed, so each throw makes a different leaf.
  const auto high = static_cast<std::uint32_t>((count * 0xD1B54A32D192ED03ull) >> 32);
  const std::uint32_t r0 = orchard::lowbias32(orchard::lowbias32(seed + 7855u) ^ high);
  const double around = 6.283185307179586 * orchard::unitValue(r0 + 1);
  const double height = 2 * orchard::unitValue(r0 + 2) - 1;
  const double across = std::sqrt(std::max(1 - height * height, 0.0));
  const orchard::TreeCell cell = orchard::treeCell(column, row);
  const double s = cell.scale;
  // A point spread evenly over the crown's surface, an ellipsoid around the tree.
  x = cell.x + static_cast<double>(2.3f) * s * across * std::cos(around);
  // The crown ellipsoid is centred 2.75 scale up, 1.6 scale tall and 2.3 scale wide.
  y = s * (2.75 + static_cast<double>(1.6f) * height);
  z = cell.z + static_cast<double>(2.3f) * s * across * std::sin(around);
  vx = vy = vz = 0;
  orientation = {1, 0, 0, 0};
  spin = {14 * (orchard::unitValue(r0 + 3) - 0.5), 6 * (orchard::unitValue(r0 + 1) - 0.5),
          14 * (orchard::unitValue(r0 + 2) - 0.5)};
  // Leaves are 7.5 to 11 cm.
  size = 0.075 + 0.035 * orchard::unitValue(r0 + 3);
  active = true;
  resting = false;
  stamp = count;
}

void OrchardTornLeaf::step(const OrchardWind& wind, double dt) {
  if (!active || !(dt > 0)) return;
  const double c = std::cos(wind.direction());
  const double s = std::sin(wind.direction());
  // The wind's steady speed along its direction.
  const double base = 0.75 * (5 * wind.strength + 1.5 * wind.swell);
  const int n = substepsFor(dt);
  const double h = dt / n;
  // The velocity relaxes toward the air with a 0.45 s time constant, applied exactly so the
  // substep size does not change it.
  const double e = std::exp(-h / 0.45);
  const double a = 0.5 * wind.strength + 0.25;
  for (int i = 0; i < n; ++i) {
    // Shifting by the wind's drift moves the turbulence pattern with the wind.
    const double gx = x - 0.25 * wind.driftX;
    const double gz = z - 0.25 * wind.driftZ;
    const double s1 = std::sin(1.7 * y + 0.9 * gz);
    const double s2 = std::sin(1.6 * gx + 2.1);
    const double s3 = std::sin(0.7 * gz + 1.1 * gx);
    const double s4 = std::sin(1.3 * gz + 2.3 * y + 0.4);
    const double s5 = std::sin(1.1 * y + 0.8 * gx + 1.3);
    const double s6 = std::sin(1.9 * gz);
    const double airX = base * c + a * (0.9 * s1 + 0.5 * s2);
    // A constant 0.9 m/s sink under the vertical turbulence.
    const double airY = 0.8 * a * (0.8 * s3 + 0.5 * s4) - 0.9;
    const double airZ = base * s + a * (0.6 * s5 + 0.4 * s6);
    vx = airX + (vx - airX) * e;
    vy = airY + (vy - airY) * e;
    vz = airZ + (vz - airZ) * e;
    x += h * vx;
    y += h * vy;
    z += h * vz;
    turn(h);
  }
  const bool inside = std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && x > -9 && x < 70 &&
                      y > static_cast<double>(0.238f) && y < 14 && std::fabs(z) < 26;
  if (!inside) active = false;
}

}  // namespace lum
