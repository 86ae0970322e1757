/*
 * Places each shot's target on the cheese face and solves the cannon angles that reach it. A
 * seeded hash (fortressMix, fortressDraw) feeds every random choice, so the same seed, try and
 * target number always give the same spot. placeFortressTarget draws up to 24 candidate points and
 * solves each with solveAim, which repeats fortressAimFrom because the muzzle moves with the aim.
 * It keeps the first candidate within the cannon's range that is clear of the holes.
 */
#include "places/vol3/cheese/FortressAim.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

// Indexed by cheese number, so the order must match kCheddar 1, kStilton 3, kOaxaca 5 and
// kAmerican 6 in the header.
constexpr std::array<FortressCheese, kFortressCheeses> kCheeses = {{
    {"EMMENTAL", 16, 1.0f, false, true},
    {"CHEDDAR", 8, 0.8f, true, false},
    {"BRIE", 10, 1.0f, false, false},
    {"STILTON", 10, 1.2f, false, false},
    {"JALAPEÑO", 10, 0.9f, false, false},
    {"OAXACA", 12, 1.0f, false, false},
    {"AMERICAN", 0, 1.0f, false, false},
}};
constexpr FortressVec kPivot{0, 30.86f, 5.6f};
constexpr float kMuzzleReach = 2.8f;
constexpr float kYawLimit = 0.21f;
constexpr float kLowestPitch = -0.017f;
constexpr std::uint32_t kTries = 24;

// A spot is taken when its centre is no farther from a hole's than both radii plus a 0.5 gap; with
// no holes every spot is free.
bool isFree(float x, float y, float radius, std::span<const FortressHole> holes) {
  for (const FortressHole& hole : holes) {
    if (std::hypot(x - hole.x, y - hole.y) <= radius + hole.radius + 0.5f) return false;
  }
  return true;
}

// The first yaw guesses from the pivot: 164.4 is the face at z 170 minus the pivot's z of 5.6.
// Each pass re-solves from the muzzle the last aim gives; for face point (0, 0) the pitch settles
// near 0.13.
FortressAngles solveAim(float x, float y) {
  FortressAngles aim{std::atan2(x, 164.4f), 0.1f};
  for (int solution = 0; solution < 4; ++solution) aim = fortressAimFrom(aim, x, y);
  return aim;
}

}  // namespace

float fortressMix(std::uint32_t h) {
  h ^= h >> 15;
  h *= 0x85EBCA77u;
  h ^= h >> 13;
  return float(double(h) / 4294967296.0);
}

float fortressDraw(std::uint32_t base, std::uint32_t k) { return fortressMix(base + k * 40503u); }

const FortressCheese& fortressCheese(std::uint32_t number) { return kCheeses[number % kFortressCheeses]; }

FortressVec fortressDirection(FortressAngles aim) {
  return {std::sin(aim.yaw) * std::cos(aim.pitch), std::sin(aim.pitch), std::cos(aim.yaw) * std::cos(aim.pitch)};
}

FortressVec fortressMuzzle(FortressAngles aim) {
  const FortressVec d = fortressDirection(aim);
  return {kPivot.x + kMuzzleReach * d.x, kPivot.y + kMuzzleReach * d.y, kPivot.z + kMuzzleReach * d.z};
}

FortressAngles fortressAimFrom(FortressAngles from, float x, float y) {
  const FortressVec m = fortressMuzzle(from);
  const float dx = x - m.x, dz = kFortressFace - m.z;
  const float reach = std::sqrt(dx * dx + dz * dz);
  const float dy = y + 26 - m.y;
  const float v2 = kFortressBallSpeed * kFortressBallSpeed;
  const float root = std::sqrt(std::max(0.0f, v2 * v2 - kFortressGravity * (kFortressGravity * reach * reach +
                                                                           2 * v2 * dy)));
  // Lower root of the launch angle for speed 70 and gravity 9.81 over horizontal reach and rise
  // dy, with world y being face y plus 26. Out of reach, the root is clamped to 0, which gives the
  // widest-reaching angle instead.
  return {std::atan2(dx, dz), std::atan((v2 - root) / (kFortressGravity * reach))};
}

FortressTarget placeFortressTarget(std::uint32_t cheese, std::uint32_t seed, std::span<const FortressHole> holes,
                                   std::uint32_t number) {
  FortressTarget target;
  // Drawn once, from 1.8 to 3.2, so every try shares the radius.
  target.radius = 1.8f + 1.4f * fortressMix((seed * 7 + number) * 0x9E3779B1u + 121509u);
  for (std::uint32_t j = 0; j < kTries; ++j) {
    const std::uint32_t base = (seed * 97 + j + 13 * number) * 0x9E3779B1u;
    const float u = fortressDraw(base, 1), v = fortressDraw(base, 2);
    // Oaxaca draws evenly over a disc of radius 13, since the square root evens out the area; the
    // American always sits at the centre; the rest fill a 58 by 40 rectangle.
    if (cheese == kOaxaca) {
      const float d = 13 * std::sqrt(v);
      target.x = d * std::cos(2 * std::numbers::pi_v<float> * u);
      target.y = d * std::sin(2 * std::numbers::pi_v<float> * u);
    } else if (cheese == kAmerican) {
      target.x = target.y = 0;
    } else {
      target.x = (2 * u - 1) * 29;
      target.y = (2 * v - 1) * 20;
    }
    target.aim = solveAim(target.x, target.y);
    if (target.aim.pitch >= kLowestPitch && std::fabs(target.aim.yaw) <= kYawLimit &&
        isFree(target.x, target.y, target.radius, holes)) {
      break;
    }
  }
  // If all 24 tries fail, the last try's point is kept, possibly over a hole, and its angles are
  // only clamped into range; after a success the clamps change nothing.
  target.aim.yaw = std::clamp(target.aim.yaw, -kYawLimit, kYawLimit);
  target.aim.pitch = std::max(target.aim.pitch, kLowestPitch);
  return target;
}

}  // namespace lum
