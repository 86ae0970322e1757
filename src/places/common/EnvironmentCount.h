#pragma once
// Counts a place takes from the environment (particle pools): a whole decimal number from 1 to a largest value
// with nothing before or after it; anything else is refused, so that a typing slip never sizes a pool.
#include <cstdint>
#include <optional>
#include <string_view>

namespace lum {

std::optional<std::uint32_t> wholeCount(std::string_view text, std::uint32_t largest);

}  // namespace lum
