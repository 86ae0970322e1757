#pragma once
// The 4 by 4 tiles one pass of lamp groups traced together covers: a picture's tiles split into subsets by a
// seeded hash of their row and column, so that passes in turn cover the picture evenly without an order the eye
// would see.
#include <cstdint>
#include <vector>

namespace lum {

// Each listed tile as its column | row << 16, row by row, left to right; every tile when subsets < 2; none when
// the picture is too wide or tall for 16-bit tile numbers.
std::vector<std::uint32_t> tileList(std::uint32_t width, std::uint32_t height, std::uint32_t subsets,
                                    std::uint32_t seed, std::uint32_t subset);

}  // namespace lum
