// The Wild Turkeys' mist picture: it must tile without a seam (the composite pass samples it with wrapping as
// the mist drifts), use the whole range of its bytes, and be the same for the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "places/vol8/TurkeysMist.h"

namespace lum {
namespace {

constexpr std::uint32_t kSize = kTurkeysMistSize;

int texel(const std::vector<std::uint8_t>& texels, std::uint32_t x, std::uint32_t y) {
  return texels[std::size_t(y % kSize) * kSize + (x % kSize)];
}

TEST(TurkeysMist, TilesWithoutASeamInEitherDirection) {
  const std::vector<std::uint8_t> texels = turkeysMistTexels(7);
  ASSERT_EQ(texels.size(), std::size_t(kSize) * kSize);
  // Across the wrap the noise steps no further than anywhere inside the picture.
  int inside = 0, acrossX = 0, acrossY = 0;
  for (std::uint32_t a = 0; a < kSize; ++a) {
    for (std::uint32_t b = 0; b + 1 < kSize; ++b) {
      inside = std::max(inside, std::abs(texel(texels, b + 1, a) - texel(texels, b, a)));
      inside = std::max(inside, std::abs(texel(texels, a, b + 1) - texel(texels, a, b)));
    }
    acrossX = std::max(acrossX, std::abs(texel(texels, 0, a) - texel(texels, kSize - 1, a)));
    acrossY = std::max(acrossY, std::abs(texel(texels, a, 0) - texel(texels, a, kSize - 1)));
  }
  EXPECT_GT(inside, 0);
  EXPECT_LE(acrossX, inside);
  EXPECT_LE(acrossY, inside);
}

TEST(TurkeysMist, SpreadsOverTheBytesAndRepeatsForASeed) {
  const std::vector<std::uint8_t> texels = turkeysMistTexels(7);
  const auto [low, high] = std::minmax_element(texels.begin(), texels.end());
  EXPECT_LT(*low, 80);
  EXPECT_GT(*high, 170);
  EXPECT_EQ(turkeysMistTexels(7), texels);
  EXPECT_NE(turkeysMistTexels(8), texels);
}

}  // namespace
}  // namespace lum
