/*
 * Picks cycling rows at random from candidates not yet on the shown list, and starts the list over
 * once every candidate has been shown.
 */
#include "app/PlaceShuffle.h"

#include <algorithm>

namespace lum::win {

bool PlaceShuffle::wasShown(std::size_t row) const {
  return std::find(shown_.begin(), shown_.end(), row) != shown_.end();
}

std::optional<std::size_t> PlaceShuffle::pick(std::span<const std::size_t> candidates,
                                              std::optional<std::size_t> current) {
  if (candidates.empty()) return std::nullopt;
  // Counting the current row as shown keeps it out of this pick.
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
    // This is reached only when the current row is the sole candidate, so it is picked again.
    if (pool.empty()) pool.assign(candidates.begin(), candidates.end());
  }
  const std::size_t chosen = pool[random_.next() % pool.size()];
  shown_.push_back(chosen);
  return chosen;
}

}  // namespace lum::win
