// Two of the Falls' processor rules that have gone wrong before: a drop's rank counted back round the ring of
// ranks, and the grab's pixels handed on in tight rows however the graphics padded them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "places/vol3/falls/CascadeEffect.h"
#include "places/vol3/falls/TightRows.h"

namespace lum {
namespace {

// rankAged counts `age` steps back from `newest` round a ring of `ranks`. For example, newest 0 at
// age 1 of 101 gives 100, and newest 3 at age 100 gives 3 - 100 + 101 = 4. Newest 1 at age 3 on a
// ring of 2 gives 0, so ages longer than the ring wrap more than once.
TEST(CascadeRanks, AnAgeCountsBackRoundTheRing) {
  struct Case {
    std::uint32_t newest, age, ranks, rank;
  };
  const std::vector<Case> cases = {{5, 1, 101, 4},     {5, 5, 101, 0},   {0, 1, 101, 100},
                                   {3, 100, 101, 4},   {0, 511, 512, 1}, {2, 0, 2, 0},
                                   {1, 3, 2, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(CascadeEffect::rankAged(c.newest, c.age, c.ranks), c.rank)
        << "newest " << c.newest << ", age " << c.age << " of " << c.ranks;
  }
}

// A read-back of `width` × `height` pixels whose rows are `rowBytes` long, each byte its row and column.
PixelsBack pixelsBack(std::uint32_t width, std::uint32_t height, std::uint64_t rowBytes) {
  // RGBA16Float is four half floats, so eight bytes a pixel and 24 bytes for a row of three.
  PixelsBack back;
  back.ready = 1;
  back.format = PixelFormat::RGBA16Float;
  back.rect = {0, 0, width, height};
  back.rowBytes = rowBytes;
  // Padding is filled with 0xEE, which no pixel byte (at most 5 × 16 + 15) can equal, so any
  // padding copied into the output fails the comparison.
  back.pixels.resize(rowBytes * height, 0xEE);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Capping at rowBytes keeps a row shorter than its pixels from writing into the next row.
    for (std::uint64_t x = 0; x < std::min<std::uint64_t>(width * 8, rowBytes); ++x) {
      back.pixels[y * rowBytes + x] = std::uint8_t(y * 16 + x % 16);
    }
  }
  return back;
}

TEST(CascadeGrab, PixelsAreHandedOnInTightRows) {
  struct Case {
    const char* what;
    PixelsBack back;
    bool given;
  };
  PixelsBack notReady = pixelsBack(3, 2, 24);
  notReady.ready = 0;
  PixelsBack wrongFormat = pixelsBack(3, 2, 24);
  wrongFormat.format = PixelFormat::RGBA8Unorm;
  // Two rows of 32 bytes need 64, but only 40 are kept.
  PixelsBack short_ = pixelsBack(3, 2, 32);
  short_.pixels.resize(40);
  const std::vector<Case> cases = {{"tight rows", pixelsBack(3, 2, 24), true},
                                   {"rows padded to 32 bytes", pixelsBack(3, 2, 32), true},
                                   {"rows padded to 256 bytes", pixelsBack(5, 3, 256), true},
                                   {"not yet come", notReady, false},
                                   {"not four half floats a pixel", wrongFormat, false},
                                   {"fewer bytes than the rows", short_, false},
                                   {"rows shorter than their pixels", pixelsBack(3, 2, 16), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> tight;
    std::uint32_t width = 0, height = 0;
    // A null result means the read-back was refused; otherwise width × 8 bytes a row follow one
    // another with no padding.
    const std::uint8_t* pixels = tightRows(c.back, tight, width, height);
    ASSERT_EQ(pixels != nullptr, c.given);
    if (!pixels) continue;
    EXPECT_EQ(width, c.back.rect.width);
    EXPECT_EQ(height, c.back.rect.height);
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width * 8; ++x) {
        ASSERT_EQ(pixels[y * width * 8 + x], std::uint8_t(y * 16 + x % 16)) << "row " << y << " byte " << x;
      }
    }
  }
}

}  // namespace
}  // namespace lum
