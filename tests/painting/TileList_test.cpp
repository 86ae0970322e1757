// The tiles a pass of lamp groups traced together covers: every tile without subsets, the subsets of a seed
// covering the picture once between them, and pictures too large for tile numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "painting/TileList.h"

namespace lum::testing {
namespace {

TEST(TileList, WithoutSubsetsEveryTileIsListedRowByRow) {
  struct Case {
    std::uint32_t width, height, subsets;
    std::vector<std::uint32_t> tiles;
  };
  const Case cases[] = {
      {8, 4, 0, {0, 1}},
      {9, 5, 1, {0, 1, 2, 0x10000, 0x10001, 0x10002}},  // a partial tile counts
      {1, 1, 0, {0}},
      {0, 4, 0, {}},
      {262'141, 4, 0, {}},  // one past the widest picture
  };
  for (const Case& c : cases) {
    const std::vector<std::uint32_t> tiles = tileList(c.width, c.height, c.subsets, 7, 0);
    if (c.width > 262'140) {
      EXPECT_TRUE(tiles.empty());
      continue;
    }
    EXPECT_EQ(tiles, c.tiles) << c.width << "x" << c.height;
  }
  const std::vector<std::uint32_t> widest = tileList(262'140, 4, 0, 7, 0);
  ASSERT_EQ(widest.size(), 65'535u) << "the widest picture";
  EXPECT_EQ(widest.back(), 65'534u);
}

TEST(TileList, TheSubsetsOfASeedCoverThePictureOnceBetweenThem) {
  const std::uint32_t width = 64, height = 40, subsets = 3;
  std::vector<std::uint32_t> all;
  std::vector<std::size_t> sizes;
  for (std::uint32_t subset = 0; subset < subsets; ++subset) {
    const std::vector<std::uint32_t> part = tileList(width, height, subsets, 12345, subset);
    sizes.push_back(part.size());
    all.insert(all.end(), part.begin(), part.end());
  }
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "no tile twice";
  EXPECT_EQ(all.size(), std::size_t{16} * 10);
  for (std::size_t size : sizes) EXPECT_GT(size, 30u) << "each subset takes its share";
  EXPECT_NE(tileList(width, height, subsets, 12345, 0), tileList(width, height, subsets, 54321, 0))
      << "another seed, other tiles";
}

TEST(TileList, AOneTilePictureIsListedOnlyInTheSubsetItsHashNames) {
  // The tile's hash names one subset of the three, and only that one lists it.
  int listing = 0;
  for (std::uint32_t subset = 0; subset < 3; ++subset) {
    const std::vector<std::uint32_t> tiles = tileList(1, 1, 3, 0, subset);
    if (!tiles.empty()) {
      EXPECT_EQ(tiles, std::vector<std::uint32_t>{0});
      ++listing;
    }
  }
  EXPECT_EQ(listing, 1);
}

}  // namespace
}  // namespace lum::testing
