#pragma once
// Automatic cycling's shuffle: no row comes twice before every candidate has been shown, and after starting
// over the first pick is never the place showing now unless it is the only candidate.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "os/Random.h"

namespace lum::win {

class PlaceShuffle {
 public:
  explicit PlaceShuffle(std::uint64_t seed) : random_(seed) { shown_.reserve(128); }

  // A row index out of `candidates`; none without candidates. `current` is the row showing now, if any.
  std::optional<std::size_t> pick(std::span<const std::size_t> candidates, std::optional<std::size_t> current);

  const std::vector<std::size_t>& shown() const { return shown_; }

 private:
  bool wasShown(std::size_t row) const;

  Random random_;  // splitmix64, so that the order of a seeded run can be told in advance
  std::vector<std::size_t> shown_;
};

}  // namespace lum::win
