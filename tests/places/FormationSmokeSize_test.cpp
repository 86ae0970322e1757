// The formation's smoke picture: about 960 × 540 pixels in the picture's proportions above that many pixels,
// none at or below them or when the smoke is asked to be drawn whole.
#include "places/vol5/FormationSmokeSize.h"

#include <gtest/gtest.h>

#include <string>

namespace lum {
namespace {

TEST(FormationSmokeSize, LargePicturesGetAPictureOfAboutHalfAMillionPixels) {
  struct Case {
    std::uint32_t width, height;
    bool whole;
    PixelSize smoke;
  };
  const Case cases[] = {
      {1920, 1080, false, {960, 540}}, {3840, 2160, false, {960, 540}}, {960, 540, false, {0, 0}},
      {1280, 720, false, {960, 540}},  {800, 450, false, {0, 0}},  {2560, 1600, false, {911, 569}},
      {100000, 6, false, {92952, 6}},   {1920, 1080, true, {0, 0}},      {0, 0, false, {0, 0}},
      {4000000, 1, false, {1440000, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(formationSmokeSize(c.width, c.height, c.whole), c.smoke);
  }
}

}  // namespace
}  // namespace lum
