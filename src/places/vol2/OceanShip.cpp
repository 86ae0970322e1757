/*
 * Picks a ship from the seed and its count n using integer hashing only, so the same seed and n
 * give the same ship. The first ship takes any of 15 kind and colour combinations. Each later one
 * steps 1 to 14 combinations past the previous one, modulo 15. The scale and detail bits come from
 * a further hash of the same state.
 */
#include "places/vol2/OceanShip.h"

#include <array>

namespace lum {
namespace {

std::uint32_t mix1(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  return x ^ (x >> 15);
}
std::uint32_t fraction(std::uint32_t x) { return (x >> 8) ^ (x >> 24); }
std::uint32_t hashWithoutShift(std::uint32_t x) { return mix1(x) * 0x846CA68Bu; }
std::uint32_t hash(std::uint32_t x) {
  x = hashWithoutShift(x);
  return x ^ (x >> 16);
}
std::uint32_t scramble(std::uint32_t y) {
  std::uint32_t z = y * 0x9C2D0D6Fu;
  z ^= z >> 15;
  return z * 0x846CA68Bu;
}

constexpr std::array<float, 3> kBaseLength = {260, 300, 245};

}  // namespace

OceanShip pickShip(std::uint32_t seed, std::uint64_t n, const OceanShip& previous) {
  std::uint32_t y = 0;
  std::uint32_t combination = 0;
  if (n == 0) {
    y = mix1(seed + 33350994u);
    // fraction yields 24 bits, so multiplying by 15 and shifting right by 24 lands in 0 to 14.
    combination = static_cast<std::uint32_t>((std::uint64_t{fraction(scramble(y))} * 15) >> 24);
  } else {
    y = mix1(seed + hash(static_cast<std::uint32_t>(n) + 0x9E3779B9u));
    const auto step = static_cast<std::uint32_t>((std::uint64_t{fraction(scramble(y))} * 14) >> 24);
    const auto last = static_cast<std::uint32_t>(previous.kind * 5 + previous.colour);
    // For example, previous kind 2 and colour 4 give last = 14, and step 0 wraps to 0; 14 itself
    // is never reached.
    combination = (last + 1 + step) % 15;
  }
  OceanShip ship;
  ship.kind = static_cast<std::int32_t>(combination / 5);
  ship.colour = static_cast<std::int32_t>(combination % 5);
  std::uint32_t w = y * 0x846CA68Bu;
  w ^= w >> 16;
  const float u = static_cast<float>(fraction(hashWithoutShift(w + 1))) * 0x1p-24f;
  // u is in [0, 1), so the length spans 93% to 107% of the base: 241.8 to 278.2 for kind 0.
  ship.scale = (0.93f + (1.07f - 0.93f) * u) * kBaseLength[ship.kind];
  // The shift keeps the top 12 bits.
  ship.bits = hashWithoutShift(w + 2) >> 20;
  return ship;
}

}  // namespace lum
