/*
 * Hashes 8 bytes at a time, then the trailing bytes singly.
 */
#include "rays/KeptHash.h"

#include <cstring>

namespace lum {

namespace {
constexpr std::uint64_t kStart = 0xCBF29CE484222325ull;
constexpr std::uint64_t kPrime = 0x100000001B3ull;
}  // namespace

std::uint64_t keptHash(const void* bytes, std::size_t length) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  std::uint64_t h = kStart;
  std::size_t i = 0;
  // Comparing length minus i avoids the overflow that i + 8 could cause.
  for (; length - i >= 8; i += 8) {
    std::uint64_t word = 0;
    // Builds each word little-endian whatever the host's byte order.
    for (int b = 7; b >= 0; --b) word = (word << 8) | at[i + b];
    h = (h ^ word) * kPrime;
    h ^= h >> 29;
  }
  for (; i < length; ++i) h = (h ^ at[i]) * kPrime;
  return h ^ (h >> 32);
}

}  // namespace lum
