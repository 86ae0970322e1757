/*
 * Lists a picture's 4 by 4 tiles that fall in one subset, choosing each tile's subset by hashing
 * the seed, its row and its column. The same seed and size always give the same split.
 */
#include "painting/TileList.h"

#include "os/Random.h"

namespace lum {
namespace {

}  // namespace

std::vector<std::uint32_t> tileList(std::uint32_t width, std::uint32_t height, std::uint32_t subsets,
                                    std::uint32_t seed, std::uint32_t subset) {
  constexpr std::uint64_t kMost = 262'143;
  // Rejects sizes whose tile counts would not fit in 16 bits. The check is done in 64 bits so that
  // width + 3 cannot wrap.
  if (std::uint64_t{width} + 3 > kMost || std::uint64_t{height} + 3 > kMost) return {};
  const std::uint32_t across = (width + 3) / 4, down = (height + 3) / 4;
  std::vector<std::uint32_t> tiles;
  const std::uint32_t rows = pcgHash(seed);
  for (std::uint32_t i = 0; i < down; ++i) {
    const std::uint32_t row = pcgHash(rows + i);
    for (std::uint32_t j = 0; j < across; ++j) {
      if (subsets < 2 || pcgHash(row + j) % subsets == subset) tiles.push_back(j | (i << 16));
    }
  }
  return tiles;
}

}  // namespace lum
