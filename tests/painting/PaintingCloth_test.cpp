// How many steps a painting's cloth takes for a frame's time, and the framing value of a painting with models.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "painting/PaintingCloth.h"
#include "painting/PaintingKeys.h"

namespace lum {
namespace {

TEST(PaintingClothTest, AFramesStepsFollowItsTimeFromTheRowsFewestToSixtyFour) {
  struct Case {
    std::int32_t rowSteps;
    float seconds;
    std::uint32_t steps;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {8, 0.1f, 16},          // a long frame counts as a thirtieth: 16 sixtieths of 8
      {40, 0.1f, 64},         // 80 wanted, capped
      {32, 1.0f / 60, 32},    // exactly a sixtieth asks no step more
      {32, 1.0f / 30, 64},
      {8, 0.02f, 10},         // 9.6 rounds up
      {8, 0.001f, 8},         // never fewer than the row's
      {0, 0.1f, 2},           // the row's fewest is at least one
      {100, 0.001f, 64},      // and at most 64
      {8, nan, 8},
      {8, -1.0f, 8},
      {8, std::numeric_limits<float>::infinity(), 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clothFrameSteps(c.rowSteps, c.seconds), c.steps) << c.rowSteps << " steps, " << c.seconds << " s";
  }
}

// The framing value's bytes are hashed lowest first: "abcdefgh" read as a little-endian number.
TEST(PaintingClothTest, AFramingValueWithModelsHashesItsBytesLowestFirstAndMixesTheModels) {
  const std::uint64_t abcdefgh = 0x6867666564636261;
  EXPECT_EQ(framingHashWithModels(abcdefgh, 0), 0x3919EEB1FF377DBDull);
  EXPECT_EQ(framingHashWithModels(abcdefgh, 0xFF), 0x3919EEB1FF377D42ull);
  EXPECT_NE(framingHashWithModels(abcdefgh, 1), framingHashWithModels(abcdefgh + 1, 1));
}

}  // namespace
}  // namespace lum
