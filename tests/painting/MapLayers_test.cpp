// Map pictures made into 1024 by 1024 sRGB layers: the sRGB bytes by table agree with the computed ones, a
// picture of the layer's size is copied pixel for pixel (un-premultiplied), and any other picture is resampled
// repeating across its edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "painting/MapLayers.h"
#include "win/DecodedImage.h"
#include "win/HalfFloat.h"

namespace lum::testing {
namespace {

DecodedImage flat(std::uint32_t width, std::uint32_t height, float r, float g, float b, float a) {
  DecodedImage picture;
  picture.width = width, picture.height = height;
  for (std::size_t p = 0; p < std::size_t{width} * height; ++p) {
    picture.pixels.insert(picture.pixels.end(), {toHalf(r), toHalf(g), toHalf(b), toHalf(a)});
  }
  return picture;
}

const std::uint8_t* pixelAt(const std::vector<std::uint8_t>& layer, std::uint32_t column, std::uint32_t row) {
  return &layer[(std::size_t{row} * kMapLayerSide + column) * 4];
}

TEST(MapLayers, SrgbBytesByTableMatchTheComputedOnes) {
  struct Case {
    float value;
    int byte;
  };
  for (const Case& c : {Case{0.5f, 188}, Case{0.25f, 137}, Case{0.002f, 7}, Case{1.0f, 255}, Case{7.0f, 255},
                        Case{0.0f, 0}, Case{-3.0f, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 0},
                        Case{std::numeric_limits<float>::infinity(), 255}}) {
    EXPECT_EQ(srgbByteExact(c.value), c.byte) << c.value;
    EXPECT_EQ(srgbByte(c.value), c.byte) << c.value;
  }
  // Every byte's edge: the table and the computation agree on both sides of each threshold.
  for (int i = 0; i <= 4096; ++i) {
    const float v = static_cast<float>(i) / 4096.0f;
    ASSERT_EQ(srgbByte(v), srgbByteExact(v)) << v;
    ASSERT_EQ(srgbByte(std::nextafter(v, 2.0f)), srgbByteExact(std::nextafter(v, 2.0f))) << v;
  }
}

TEST(MapLayers, PicturesBecomeLayers) {
  struct Case {
    const char* what;
    DecodedImage picture;
    std::array<int, 4> first;  // the layer's first pixel
  };
  DecodedImage poisoned = flat(1024, 1024, 0.5f, 0.25f, 0.0f, 1.0f);
  poisoned.pixels[4 * 5000] = 0x7C00;  // one infinite red half far from the first pixel
  DecodedImage shortPixels = flat(4, 4, 1, 1, 1, 1);
  shortPixels.pixels.resize(60);
  const Case cases[] = {
      {"opaque, copied directly", flat(1024, 1024, 0.5f, 0.25f, 0.002f, 1.0f), {188, 137, 7, 255}},
      {"half covered, un-premultiplied", flat(1024, 1024, 0.25f, 0.25f, 0.25f, 0.5f), {188, 188, 188, 128}},
      {"nearly clear: no colour", flat(1024, 1024, 0.9f, 0.9f, 0.9f, 0.00005f), {0, 0, 0, 0}},
      {"an infinity anywhere: resampled on the source pixels", poisoned, {188, 137, 0, 255}},
      {"resampled and half covered", flat(3, 5, 0.25f, 0.125f, 0.0f, 0.5f), {188, 137, 0, 128}},
      {"no width", flat(0, 4, 1, 1, 1, 1), {0, 0, 0, 0}},
      {"too few pixel values", shortPixels, {0, 0, 0, 0}},
  };
  std::vector<std::uint8_t> layer(kMapLayerBytes, 0xEE);
  for (const Case& c : cases) {
    pictureToLayer(c.picture, layer.data());
    const std::uint8_t* first = pixelAt(layer, 0, 0);
    EXPECT_EQ((std::array<int, 4>{first[0], first[1], first[2], first[3]}), c.first) << c.what;
    const std::uint8_t* last = pixelAt(layer, 1023, 1023);
    EXPECT_EQ((std::array<int, 4>{last[0], last[1], last[2], last[3]}), c.first) << c.what << ", the last pixel";
  }
  pictureToLayer(poisoned, layer.data());
  EXPECT_EQ(pixelAt(layer, 5000 % 1024, 5000 / 1024)[0], 255) << "the infinite half itself";
  // Resampled, the pixels before it weigh it by zero, and zero times infinity leaves them no colour; copied
  // directly they would keep theirs.
  EXPECT_EQ(pixelAt(layer, 4999 % 1024, 4999 / 1024)[0], 0);
  EXPECT_EQ(pixelAt(layer, 4999 % 1024, 4999 / 1024)[1], 137);
}

TEST(MapLayers, ASmallPictureRepeatsAcrossItsEdges) {
  // Two columns, black and white: the first output column lies between the last source column and the first.
  DecodedImage picture = flat(2, 2, 0, 0, 0, 1);
  for (int row = 0; row < 2; ++row) {
    for (int c = 0; c < 3; ++c) picture.pixels[(row * 2 + 1) * 4 + c] = toHalf(1.0f);
  }
  std::vector<std::uint8_t> layer(kMapLayerBytes);
  pictureToLayer(picture, layer.data());
  // Column i samples at x = (i + 0.5) / 512 - 0.5: column 0 half a sample short of the wrapped white column,
  // column 1023 the same past the white one, toward the wrapped black.
  struct Case {
    std::uint32_t column;
    float white;  // the share of white in the sample
  };
  for (const Case& c : {Case{0, 511.0f / 1024.0f}, Case{1023, 513.0f / 1024.0f},
                        Case{256, 1.0f / 1024.0f}, Case{767, 1.0f - 1.0f / 1024.0f}}) {
    for (std::uint32_t row : {0u, 600u}) {
      EXPECT_EQ(pixelAt(layer, c.column, row)[0], srgbByteExact(c.white)) << c.column << ", row " << row;
      EXPECT_EQ(pixelAt(layer, c.column, row)[3], 255);
    }
  }
}

}  // namespace
}  // namespace lum::testing
