/*
 * SplitMix64: each draw adds a fixed increment to the state and finalises the sum; the other draws
 * scale those 64 bits into ranges.
 */
#include "os/Random.h"

#include <random>

#include "os/Tunables.h"

namespace lum {

std::uint64_t Random::next() {
  state_ += 0x9E3779B97F4A7C15ull;
  return splitMixFinal(state_);
}

// The top 53 bits times 2^-53 fill a double's mantissa, which gives [0, 1).
double Random::unit() { return double(next() >> 11) * 0x1.0p-53; }

double Random::between(double low, double high) { return low + (high - low) * unit(); }

std::uint32_t Random::below(std::uint32_t count) {
  // Multiplying the top 32 bits by count and shifting maps them into [0, count): with count 10,
  // 0x80000000 gives 5.
  return std::uint32_t((next() >> 32) * count >> 32);
}

std::uint64_t seedOrFixed(std::uint64_t fixed) {
  if (fixedSeeds()) return fixed;
  std::random_device entropy;
  // Two 32-bit draws from the system's entropy make one 64-bit seed.
  return std::uint64_t(entropy()) << 32 | entropy();
}

}  // namespace lum
