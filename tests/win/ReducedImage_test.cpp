// Reduced pictures: the sizes the rule gives, box averages, brightness, and decoding through a decoder.
#include "win/ReducedImage.h"

#include <gtest/gtest.h>

#include <limits>

#include "win/HalfFloat.h"

namespace lum {
namespace {

// The expected sizes are 64-bit, matching the ReducedSize fields they are compared with.
struct SizeCase {
  std::uint32_t width, height, target;
  std::uint64_t expectedWidth, expectedHeight;
};

TEST(ReducedImage, SizesFollowTheTargetHeightAndTheWidthCap) {
  // The height is the target, raised to at least 8, and the width follows the aspect ratio with a
  // floor of 8. When that width would pass 8192, the rows become 8192·h/w rounded, and the width
  // follows from them: 10064 by 100 gives 81 rows and 8152 columns.
  const SizeCase cases[] = {
      {4000, 3000, 1080, 1440, 1080},  // a photograph
      {100, 1, 1080, 8192, 82},        // a strip: 8192 / 100 rounds to 82 rows
      {3, 2, 4, 12, 8},                // a target under 9 is 8
      {1, 1, 0, 8, 8},
      {10064, 100, 1080, 8152, 81},    // 81 rows of 100.64 to one each: narrower than the cap
      {1, 3000, 1080, 8, 1080},        // a thin column stays 8 wide
      {65535, 1, 8, 8192, 8},          // the rows can go no lower than 8
      {1920, 1080, 1080, 1920, 1080},
  };
  for (const SizeCase& c : cases) {
    const ReducedSize size = reducedSize(c.width, c.height, c.target);
    EXPECT_EQ(size.width, c.expectedWidth) << c.width << "x" << c.height << " to " << c.target;
    EXPECT_EQ(size.height, c.expectedHeight) << c.width << "x" << c.height << " to " << c.target;
  }
}

TEST(ReducedImage, APictureWiderThanTheCapAllowsIsAtMost8192Wide) {
  for (const std::uint32_t target : {8u, 192u, 720u, 1080u, 4096u}) {
    for (std::uint32_t width = 8000; width < 80000; width += 713) {
      for (const std::uint32_t height : {1u, 7u, 100u, 999u}) {
        // Pictures that fit under the cap at this target are skipped, so only those whose width is
        // set by the cap are checked.
        if (std::uint64_t{width} * target <= std::uint64_t{8192} * height) continue;
        ASSERT_LE(reducedSize(width, height, target).width, 8192u) << width << "x" << height << " to " << target;
      }
    }
  }
}

// The pattern repeats in row-major order (pixel i uses entry i mod its size), so a two-entry
// pattern alternates columns whenever the width is even.
std::vector<std::uint16_t> pictureOf(std::uint32_t width, std::uint32_t height,
                                     const std::vector<std::array<float, 4>>& pixels) {
  std::vector<std::uint16_t> halves;
  for (std::uint64_t i = 0; i < std::uint64_t{width} * height; ++i) {
    for (const float value : pixels[i % pixels.size()]) halves.push_back(toHalf(value));
  }
  return halves;
}

std::vector<float> floatsOf(const std::vector<std::uint16_t>& halves) {
  std::vector<float> floats;
  for (const std::uint16_t half : halves) floats.push_back(fromHalf(half));
  return floats;
}

TEST(ReducedImage, OnePixelFillsTheSmallestPicture) {
  // A target of 0 still gives the 8 by 8 floor, and every output pixel copies the single input
  // pixel.
  const ReducedImage reduced = reduceImage(pictureOf(1, 1, {{0.5f, 0.25f, 2.0f, 1.0f}}), 1, 1, 0);
  ASSERT_EQ(reduced.width, 8u);
  ASSERT_EQ(reduced.height, 8u);
  EXPECT_EQ(floatsOf(reduced.halves), floatsOf(pictureOf(8, 8, {{0.5f, 0.25f, 2.0f, 1.0f}})));
  // The luminance weights are 0.229, 0.6917 and 0.0793; the blue of 2.0 counts as 1.0, which is
  // why the blue term is 0.0793 · 1.0.
  EXPECT_FLOAT_EQ(reduced.luminance, static_cast<float>(0.229 * 0.5 + 0.6917 * 0.25 + 0.0793 * 1.0));
}

TEST(ReducedImage, EachOutputPixelIsTheMeanOfItsBox) {
  // 24 × 16 to 8 high: boxes of 2 × 2. Columns 0 and 1 differ, so each output pixel averages the two.
  const ReducedImage even = reduceImage(pictureOf(24, 16, {{1, 0, 0, 1}, {0, 1, 0, 0}}), 24, 16, 8);
  ASSERT_EQ(even.width, 12u);
  EXPECT_EQ(floatsOf(even.halves), floatsOf(pictureOf(12, 8, {{0.5f, 0.5f, 0, 0.5f}})));

  // 27 × 18 to 8 high is 12 wide: columns in boxes of 2 or 3 (0-1, 2-3, 4-5, 6-8 …).
  std::vector<std::array<float, 4>> ramp;
  // Red holds the column index, so each box's red is the mean of its column numbers.
  for (int x = 0; x < 27; ++x) ramp.push_back({static_cast<float>(x), 0, 0, 1});
  const ReducedImage uneven = reduceImage(pictureOf(27, 18, ramp), 27, 18, 8);
  ASSERT_EQ(uneven.width, 12u);
  const std::vector<float> floats = floatsOf(uneven.halves);
  EXPECT_EQ(floats[0], 0.5f);
  // floats[4] is the red of the second output pixel, the mean of columns 2 and 3.
  EXPECT_EQ(floats[4], 2.5f);
  EXPECT_EQ(floats[12], 7.0f) << "the fourth box takes columns 6, 7 and 8";
}

TEST(ReducedImage, BadValuesAddNothingAndBrightnessIsHeldToOne) {
  struct Case {
    const char* name;
    std::array<float, 4> pixel;
    float luminance;
    std::array<float, 4> kept;
  };
  const float infinity = std::numeric_limits<float>::infinity();
  // Infinite and NaN channels count as 0 in both the average and the luminance, alpha included.
  // Brightness clamps each channel to 1 but keeps the stored value.
  const Case cases[] = {
      {"white", {1, 1, 1, 1}, 1.0f, {1, 1, 1, 1}},
      {"red", {1, 0, 0, 1}, 0.229f, {1, 0, 0, 1}},
      {"bright red is held to 1 for brightness only", {4, 0, 0, 1}, 0.229f, {4, 0, 0, 1}},
      {"infinite", {infinity, infinity, -infinity, infinity}, 0.0f, {0, 0, 0, 0}},
      {"not a number", {std::numeric_limits<float>::quiet_NaN(), 1, 0, 1}, 0.6917f, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    const ReducedImage reduced = reduceImage(pictureOf(16, 16, {c.pixel}), 16, 16, 8);
    EXPECT_FLOAT_EQ(reduced.luminance, c.luminance) << c.name;
    EXPECT_EQ(floatsOf(reduced.halves), floatsOf(pictureOf(8, 8, {c.kept}))) << c.name;
  }
}

TEST(ReducedImage, APictureAlreadyOfItsSizeComesBackUnchanged) {
  std::vector<std::array<float, 4>> pixels;
  for (int i = 0; i < 12 * 8; ++i) pixels.push_back({i * 0.01f, 1.0f - i * 0.01f, i * 0.125f, 1.0f});
  const std::vector<std::uint16_t> source = pictureOf(12, 8, pixels);
  // 12 by 8 at a target of 8 is already its reduced size, so the halves must come back bit for
  // bit.
  const ReducedImage reduced = reduceImage(source, 12, 8, 8);
  EXPECT_EQ(reduced.width, 12u);
  EXPECT_EQ(reduced.halves, source);
}

TEST(ReducedImage, MissingPixelsGiveNothing) {
  const std::vector<std::uint16_t> source = pictureOf(4, 4, {{1, 1, 1, 1}});
  EXPECT_TRUE(reduceImage(source, 0, 4, 8).empty());
  EXPECT_TRUE(reduceImage(source, 4, 0, 8).empty());
  // 63 halves is one short of the 4·4·4 the size asks for.
  EXPECT_TRUE(reduceImage(std::span(source).first(63), 4, 4, 8).empty());
  EXPECT_TRUE(reduceImage({}, 4, 4, 8).halves.empty());
}

// Records the height the decoder was last asked for, so the test can check it.
std::uint32_t heightAsked = 0;

// Answers only for "two.png" with a 2 by 1 white picture, and gives an empty image for any other
// path.
DecodedImage twoByOne(const std::string& path, std::uint32_t height) {
  heightAsked = height;
  if (path != "two.png") return {};
  return DecodedImage{2, 1, pictureOf(2, 1, {{1, 1, 1, 1}})};
}

TEST(ReducedImage, DecodesWithTheTargetHeightAndReducesTheAnswer) {
  const ReducedImage reduced = decodeReduced(twoByOne, "two.png", 192);
  EXPECT_EQ(heightAsked, 192u);
  // 2 by 1 at a target of 192 rows keeps its 2:1 aspect, giving 384 columns.
  EXPECT_EQ(reduced.width, 384u);
  EXPECT_EQ(reduced.height, 192u);
  EXPECT_EQ(reduced.luminance, 1.0f);
  EXPECT_TRUE(decodeReduced(twoByOne, "missing.png", 192).empty());
  EXPECT_TRUE(decodeReduced(nullptr, "two.png", 192).empty());
}

}  // namespace
}  // namespace lum
