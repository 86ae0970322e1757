/*
 * Places one raised phone and sets its glow. A hash of the head gives two fixed offsets in -1..1.
 * The phone sways one unit sideways and tilts over 8 beats, and its yaw wanders with seconds. Its
 * colour brightens sharply as its face turns toward the eye and is scaled by hairPhoneFade.
 */
#include "places/vol1/cousins/HairPhone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol1/cousins/HairAudience.h"

namespace lum {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr float kHeldY = 7.6f;
constexpr float kWidth = 0.35f;
constexpr float kHeight = 0.7f;

// Scale to the phone's size, tilt about the horizontal axis, turn about the vertical, move to the centre.
std::array<float, 16> placedQuad(float tilt, float yaw, float x, float y, float z) {
  const float ct = std::cos(tilt);
  const float st = std::sin(tilt);
  const float cy = std::cos(yaw);
  const float sy = std::sin(yaw);
  return {kWidth * cy,       0,           -kWidth * sy,      0,  //
          kHeight * sy * st, kHeight * ct, kHeight * cy * st, 0,  //
          sy * ct,           -st,          cy * ct,           0,  //
          x,                 y,            z,                 1};
}

}  // namespace

PhoneLight hairPhone(const PhoneHolder& holder, double beats, double seconds, float eyeY, float eyeZ) {
  std::uint32_t h = 0x2C1B3C6Du + holder.head * 0x9E3779B1u;
  h ^= h >> 15;
  h *= 0x27D4EB2Fu;
  h ^= h >> 13;
  // c comes from the low 16 bits and e from the high 16 bits, each taken from 0..65535 to -1..1.
  const double c = 2.0 * (h % 65536u) / 65535.0 - 1;
  const double e = 2.0 * (h >> 16) / 65535.0 - 1;
  const double x = holder.seatX + std::sin(kTwoPi * beats / 8);
  const double z = holder.rowZ;
  const double tilt = 0.25 * std::cos(kTwoPi * beats / 8) + 0.15 * c;
  const double yaw = 0.8 * e + 0.3 * std::sin(0.22 * std::numbers::pi * seconds + 3 * c);

  const double toEye = std::hypot(x, eyeY - kHeldY, eyeZ - z);
  // The horizontal face direction (sin yaw, cos yaw) dotted with the way to the eye, over the full
  // distance; tilt is ignored. The max keeps the division defined when the phone meets the eye.
  const double facing = (-x * std::sin(yaw) + (eyeZ - z) * std::cos(yaw)) / std::max(0.0001, toEye);
  // The power 20 keeps only a near-square view: facing 0.9 gives about 0.12.
  const double glint = std::pow(std::max(0.0, facing), 20);
  const double fade = hairPhoneFade(beats);

  PhoneLight phone;
  phone.model = placedQuad(static_cast<float>(tilt), static_cast<float>(yaw), static_cast<float>(x), kHeldY,
                           static_cast<float>(z));
  // All three channels share a 0.12 base; blue rises most in the glint.
  phone.red = static_cast<float>((0.12 + 1.6 * glint) * fade);
  phone.green = static_cast<float>((0.12 + 1.8 * glint) * fade);
  phone.blue = static_cast<float>((0.12 + 2.2 * glint) * fade);
  return phone;
}

}  // namespace lum
