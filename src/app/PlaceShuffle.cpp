#include "app/PlaceShuffle.h"

#include <algorithm>

namespace lum::win {

// splitmix64: a fixed, tiny step, so that the order of a seeded run can be told in advance.
std::uint64_t PlaceShuffle::next() {
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

bool PlaceShuffle::wasShown(std::size_t row) const {
  return std::find(shown_.begin(), shown_.end(), row) != shown_.end();
}

std::optional<std::size_t> PlaceShuffle::pick(std::span<const std::size_t> candidates,
                                              std::optional<std::size_t> current) {
  if (candidates.empty()) return std::nullopt;
  if (current && !wasShown(*current)) shown_.push_back(*current);
  std::vector<std::size_t> pool;
  for (std::size_t row : candidates) {
    if (!wasShown(row)) pool.push_back(row);
  }
  if (pool.empty()) {
    shown_.clear();
    if (current) shown_.push_back(*current);
    for (std::size_t row : candidates) {
      if (!current || row != *current) pool.push_back(row);
    }
    if (pool.empty()) pool.assign(candidates.begin(), candidates.end());
  }
  const std::size_t chosen = pool[next() % pool.size()];
  shown_.push_back(chosen);
  return chosen;
}

}  // namespace lum::win
