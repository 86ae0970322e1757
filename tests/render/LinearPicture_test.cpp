// The measures the picture checks take by clip coordinates, over a picture small enough to add up by hand: four
// pixels across and two down, each pixel's red its column, green its row, blue 1.
#include "testing/LinearPicture.h"

#include <gtest/gtest.h>

namespace lum::testing {
namespace {

LinearPicture numbered() {
  LinearPicture picture;
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 4; ++column) picture.insert(picture.end(), {float(column), float(row), 1, 1});
  }
  return picture;
}

TEST(LinearPicture, ARegionsMeanTakesThePixelsWhoseMiddlesItHolds) {
  struct Case {
    const char* name;
    ClipBox box;
    LinearPixel mean;
  };
  const Case cases[] = {
      {"the whole picture", {-1, -1, 1, 1}, {1.5f, 0.5f, 1}},
      {"the right half", {0, -1, 1, 1}, {2.5f, 0.5f, 1}},
      {"the top row (y runs upwards)", {-1, 0, 1, 1}, {1.5f, 0, 1}},
      {"the bottom left pixel", {-1, -1, -0.5f, 0}, {0, 1, 1}},
      {"a box short of the second column's middle", {-1, -1, -0.26f, 1}, {0, 0.5f, 1}},
      {"a box between middles: the pixel under its middle", {0.05f, 0.1f, 0.2f, 0.2f}, {2, 0, 1}},
      {"a box off the picture: the nearest edge pixel", {1.5f, -3, 2, -2}, {3, 1, 1}},
  };
  const LinearPicture picture = numbered();
  for (const Case& c : cases) {
    const LinearPixel mean = meanAtClip(picture, 4, 2, c.box);
    EXPECT_FLOAT_EQ(mean.r, c.mean.r) << c.name;
    EXPECT_FLOAT_EQ(mean.g, c.mean.g) << c.name;
    EXPECT_FLOAT_EQ(mean.b, c.mean.b) << c.name;
  }
  EXPECT_FLOAT_EQ(brightness(pixelAtClip(picture, 4, 2, 0.9f, -0.9f)), 3 + 1 + 1);
}

TEST(LinearPicture, ARegionsDifferenceCountsOnlyItsOwnPixels) {
  const LinearPicture picture = numbered();
  LinearPicture changed = picture;
  changed[(1 * 4 + 3) * 4 + 2] += 3;  // the bottom right pixel's blue
  EXPECT_DOUBLE_EQ(meanDifferenceAtClip(picture, changed, 4, 2, {0.5f, -1, 1, 0}), 1.0) << "one pixel, three values";
  EXPECT_DOUBLE_EQ(meanDifferenceAtClip(picture, changed, 4, 2, {-1, -1, 0.5f, 1}), 0.0);
  EXPECT_DOUBLE_EQ(meanDifferenceAtClip(picture, changed, 4, 2, {-1, -1, 1, 1}), 3.0 / 24);
}

}  // namespace
}  // namespace lum::testing
