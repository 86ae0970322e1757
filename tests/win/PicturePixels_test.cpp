// Turning pixels upright by their EXIF orientation and taking sRGB bytes to linear premultiplied halves.
#include <gtest/gtest.h>
#include <immintrin.h>

#include <vector>

#include "win/PicturePixels.h"

namespace lum {
namespace {

// A 3 × 2 picture whose pixels are numbered 0 to 5 in their first byte, rows top first.
std::vector<std::uint8_t> numberedPicture() {
  std::vector<std::uint8_t> pixels;
  // Pixel n carries n in its red byte, which lets each test follow where every pixel lands.
  for (std::uint8_t n = 0; n < 6; ++n) pixels.insert(pixels.end(), {n, 0, 0, 255});
  return pixels;
}

struct OrientationCase {
  int orientation;
  std::uint32_t width;
  std::uint32_t height;
  std::vector<std::uint8_t> numbers;  // the upright picture's pixels, rows top first
};

class Orientation : public ::testing::TestWithParam<OrientationCase> {};

// Stored:  0 1 2
//          3 4 5
TEST_P(Orientation, PlacesEveryPixelWhereTheOrientationTurnsIt) {
  const OrientationCase& c = GetParam();
  const std::vector<std::uint8_t> stored = numberedPicture();
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // A stride of 12 is exactly 3 × 4 bytes, so the rows have no padding.
  const std::vector<std::uint8_t> upright = orientPixels(stored, 3, 2, 12, c.orientation, width, height);
  ASSERT_EQ(width, c.width);
  ASSERT_EQ(height, c.height);
  ASSERT_EQ(upright.size(), c.numbers.size() * 4);
  // Only the red byte is compared, since that is the byte holding each pixel's number.
  for (std::size_t i = 0; i < c.numbers.size(); ++i) EXPECT_EQ(upright[i * 4], c.numbers[i]) << "pixel " << i;
}

// Orientations 5 to 8 swap the sides to 2 × 3, while 0 and 9 fall outside the range and keep the
// stored order. For orientation 6, the stored bottom-left pixel 3 comes first and the top-left 0
// comes next.
INSTANTIATE_TEST_SUITE_P(PicturePixels, Orientation,
                         ::testing::Values(OrientationCase{1, 3, 2, {0, 1, 2, 3, 4, 5}},
                                           OrientationCase{2, 3, 2, {2, 1, 0, 5, 4, 3}},
                                           OrientationCase{3, 3, 2, {5, 4, 3, 2, 1, 0}},
                                           OrientationCase{4, 3, 2, {3, 4, 5, 0, 1, 2}},
                                           OrientationCase{5, 2, 3, {0, 3, 1, 4, 2, 5}},
                                           OrientationCase{6, 2, 3, {3, 0, 4, 1, 5, 2}},
                                           OrientationCase{7, 2, 3, {5, 2, 4, 1, 3, 0}},
                                           OrientationCase{8, 2, 3, {2, 5, 1, 4, 0, 3}},
                                           OrientationCase{0, 3, 2, {0, 1, 2, 3, 4, 5}},
                                           OrientationCase{9, 3, 2, {0, 1, 2, 3, 4, 5}}));

TEST(PicturePixels, OrientingReadsRowsByTheirStrideAndRefusesAShortOne) {
  // Two rows with a stride of 12: two pixels each, with four bytes of 9 padding out the first row.
  std::vector<std::uint8_t> padded = {1, 0, 0, 255, 2, 0, 0, 255, 9, 9, 9, 9, 3, 0, 0, 255, 4, 0, 0, 255};
  std::uint32_t width = 7;
  std::uint32_t height = 7;
  // Turned by orientation 6, the 2 × 2 picture reads 3, 1 over 4, 2, and the padding bytes are
  // skipped.
  const std::vector<std::uint8_t> upright = orientPixels(padded, 2, 2, 12, 6, width, height);
  ASSERT_EQ(upright.size(), 16u);
  EXPECT_EQ((std::vector<std::uint8_t>{upright[0], upright[4], upright[8], upright[12]}),
            (std::vector<std::uint8_t>{3, 1, 4, 2}));
  // A stride of 7 is shorter than a row's 8 bytes, so the call is refused. The outputs are also
  // set to 0, replacing the earlier 7s.
  EXPECT_TRUE(orientPixels(padded, 2, 2, 7, 1, width, height).empty());
  EXPECT_EQ(width, 0u);
  // Two rows with a stride of 8 need 16 bytes, but only 12 are given.
  EXPECT_TRUE(orientPixels(std::vector<std::uint8_t>(12), 2, 2, 8, 1, width, height).empty());
  EXPECT_EQ(height, 0u);
}

float floatOf(std::uint16_t half) { return _cvtsh_ss(half); }

TEST(PicturePixels, HalvesAreLinearPremultipliedAndStoredBottomRowFirst) {
  // Top row: transparent, opaque white, opaque grey 128. Bottom row: half-covered white, and two more.
  const std::vector<std::uint8_t> pixels = {0,   0,   0,   0,   255, 255, 255, 255, 128, 128, 128, 255,
                                            255, 255, 255, 128, 10,  20,  30,  255, 0,   0,   0,   255};
  const DecodedImage image = rgba8ToLinearHalves(pixels, 3, 2, 12);
  ASSERT_EQ(image.width, 3u);
  ASSERT_EQ(image.height, 2u);
  ASSERT_EQ(image.pixels.size(), 24u);
  // The bottom row is stored first, so the top row starts 12 halves in.
  const std::uint16_t* top = image.pixels.data() + 12;
  EXPECT_EQ((std::vector<std::uint16_t>(top, top + 4)), (std::vector<std::uint16_t>{0, 0, 0, 0}));
  EXPECT_EQ((std::vector<std::uint16_t>(top + 4, top + 8)),
            (std::vector<std::uint16_t>{0x3C00, 0x3C00, 0x3C00, 0x3C00}));
  // Grey 128 in sRGB decodes to about 0.2159 in linear light.
  EXPECT_NEAR(floatOf(top[8]), 0.21586f, 0.0002f);
  EXPECT_EQ(top[11], 0x3C00);
  const std::uint16_t* bottom = image.pixels.data();
  // An alpha byte of 128 becomes 128/255 as a half.
  EXPECT_NEAR(floatOf(bottom[3]), 128.0f / 255.0f, 0.0005f);
  EXPECT_EQ(bottom[0], bottom[3]);  // white times its own coverage
}

// Pairs of pixels go through the vector path and a last odd pixel through the one-pixel path: both must give
// the same halves for the same bytes.
TEST(PicturePixels, EveryPixelOfARowConvertsAlikeWhateverItsPlace) {
  std::vector<std::uint8_t> row;
  for (int i = 0; i < 5; ++i) row.insert(row.end(), {200, 7, 99, 77});
  const DecodedImage image = rgba8ToLinearHalves(row, 5, 1, 20);
  ASSERT_EQ(image.pixels.size(), 20u);
  for (int i = 1; i < 5; ++i) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(image.pixels[i * 4 + c], image.pixels[c]) << "pixel " << i;
  }
  // This is refused because a stride of 16 is short of the row's 20 bytes. The next two lines are
  // refused for zero width, and for two rows needing 40 bytes where only 20 are given.
  EXPECT_TRUE(rgba8ToLinearHalves(row, 5, 1, 16).empty());
  EXPECT_TRUE(rgba8ToLinearHalves(row, 0, 1, 20).empty());
  EXPECT_TRUE(rgba8ToLinearHalves(row, 5, 2, 20).empty());
}

}  // namespace
}  // namespace lum
