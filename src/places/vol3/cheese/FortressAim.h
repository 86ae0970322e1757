#pragma once
// Where Fortress Fromage's cannon shoots: the seeded draws every choice of the place takes, the cheeses and
// what a ball leaves in each, the target placed on the cheese's face clear of the holes already made, and the
// cannon's yaw and pitch that send a ball there at 70 a second.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace lum {

inline constexpr float kFortressFace = 170.0f;  // the cheese's face is the plane z = 170
inline constexpr float kFortressBallSpeed = 70.0f;
inline constexpr float kFortressGravity = 9.81f;
inline constexpr std::uint32_t kFortressCheeses = 7;
inline constexpr std::uint32_t kAmerican = 6, kCheddar = 1, kStilton = 3, kOaxaca = 5;

struct FortressVec {
  float x = 0, y = 0, z = 0;
};

// m(h): a 32-bit hash folded to 0 to 1; draw k from base b is m(b + k x 40503).
float fortressMix(std::uint32_t h);
float fortressDraw(std::uint32_t base, std::uint32_t k);

// What a ball leaves on a cheese: the hole's radius as a share of the target's, and its record's fourth value.
struct FortressCheese {
  std::string_view label;
  std::uint32_t holes = 0;  // holes that finish the bout; 0 for the American
  float radiusShare = 1;
  bool dent = false;  // t = 1.0 (the cheddar's dents); else t = hit time + 2, or 0 for the Emmental
  bool openAtOnce = false;
};
const FortressCheese& fortressCheese(std::uint32_t number);

struct FortressHole {
  float x = 0, y = 0, radius = 0, t = 0;
};

struct FortressAngles {
  float yaw = 0, pitch = 0;
};

struct FortressTarget {
  float x = 0, y = 0, radius = 0;
  FortressAngles aim;
};

// The barrel's direction and its muzzle for an aim.
FortressVec fortressDirection(FortressAngles aim);
FortressVec fortressMuzzle(FortressAngles aim);
// The lower elevation (and the yaw) that reaches face point (x, y) from the muzzle of `from`.
FortressAngles fortressAimFrom(FortressAngles from, float x, float y);
// A target for cheese `cheese` with the target seed, clear of `holes` when one of 24 tries is.
FortressTarget placeFortressTarget(std::uint32_t cheese, std::uint32_t seed, std::span<const FortressHole> holes,
                                   std::uint32_t number = 0);

}  // namespace lum
