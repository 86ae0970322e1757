/*
 * Each draw from an mt19937 seeded with `seed` keeps its top 24 bits and is scaled by 2^-24, which
 * a float holds exactly, so every value is below 1.
 */
#include "painting/RandomTable.h"

#include <random>

namespace lum {

std::vector<float> randomTable(std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<float> table(kRandomTableCount);
  for (float& value : table) value = static_cast<float>(generator() >> 8) * 0x1.0p-24f;
  return table;
}

}  // namespace lum
