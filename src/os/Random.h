#pragma once
// The program's one pseudo-random generator (SplitMix64): small, fast, and the same numbers on every machine
// for the same seed.
#include <cstdint>

namespace lum {

// SplitMix64's finaliser: spreads a 64-bit key so that neighbouring keys give unrelated words. Its top 24 bits
// make a fraction that keyed draws (one key a value) use without a generator's state.
inline std::uint64_t splitMixFinal(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The fraction in [0, 1) of a key's top 24 finalised bits.
inline float keyedUnit(std::uint64_t key) { return float(splitMixFinal(key) >> 40) * 0x1.0p-24f; }

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next();
  // Uniform in [0, 1).
  double unit();
  // Uniform in [low, high).
  double between(double low, double high);
  // Uniform whole number in [0, count); 0 when count is 0.
  std::uint32_t below(std::uint32_t count);

 private:
  std::uint64_t state_;
};

// The small 32-bit generator some places' behaviour is fixed by (xorshift with shifts 13, 17 and 5): one step
// of `state`, answering the new state. A state of 0 stays 0, so callers seed it with an odd or non-zero word.
inline std::uint32_t xorshift32(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// The low 24 bits of a generator's word as a fraction in [0, 1).
inline double unit24(std::uint32_t word) { return static_cast<double>(word & 0xFFFFFFu) / 16777216.0; }

// The Mulberry32 generator some places' grown shapes are fixed by: one step of `state`, answering the mixed
// word. Every state, 0 included, goes on to a full-period sequence.
inline std::uint32_t mulberry32(std::uint32_t& state) {
  state += 0x6D2B79F5u;
  std::uint32_t t = state;
  t = (t ^ (t >> 15)) * (t | 1u);
  t = (t + (t ^ (t >> 7)) * (t | 61u)) ^ t;
  return t ^ (t >> 14);
}

// The output step of the permuted congruential generator (a random xorshift, a multiply, an xorshift): mixes a
// word that is already spread. The shaders that must agree with the processor use the same steps.
inline std::uint32_t pcgOutput(std::uint32_t x) {
  x ^= x >> ((x >> 28) + 4);
  x *= 277803737u;
  return x ^ (x >> 22);
}

// A word's hash: one congruential step, then the output step.
inline std::uint32_t pcgHash(std::uint32_t v) { return pcgOutput(v * 747796405u + 2891336453u); }

// A word's hash of two xorshift-multiplies (low bias for its size): for seeds that count up one by one.
inline std::uint32_t lowbias32(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  return x ^ (x >> 16);
}

// A seed for a generator: `fixed` when LUM_FIXED_SEEDS=1 asks for repeatable runs, else one from the system's
// entropy.
std::uint64_t seedOrFixed(std::uint64_t fixed);

}  // namespace lum
