/*
 * Parses a strict decimal count that must lie between 1 and `largest`.
 */
#include "places/common/EnvironmentCount.h"

namespace lum {

std::optional<std::uint32_t> wholeCount(std::string_view text, std::uint32_t largest) {
  // With at most ten digits the value is below 10^10, so it cannot overflow 64 bits. Leading zeros
  // still pass: "007" gives 7.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value < 1 || value > largest) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace lum
