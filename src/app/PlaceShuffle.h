#pragma once
// Automatic cycling's shuffle: no row comes twice before every candidate has been shown, and after starting
// over the first pick is never the place showing now unless it is the only candidate.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lum::win {

class PlaceShuffle {
 public:
  explicit PlaceShuffle(std::uint64_t seed) : state_(seed) { shown_.reserve(128); }

  // A row index out of `candidates`; none without candidates. `current` is the row showing now, if any.
  std::optional<std::size_t> pick(std::span<const std::size_t> candidates, std::optional<std::size_t> current);

  const std::vector<std::size_t>& shown() const { return shown_; }

 private:
  std::uint64_t next();
  bool wasShown(std::size_t row) const;

  std::uint64_t state_;
  std::vector<std::size_t> shown_;
};

}  // namespace lum::win
