// The 1906 arrival's frame block, harbour margin and pixel list's room.
#include "places/vol5/ArrivalLight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace lum {
namespace {

// Reads the 4-byte float at a byte offset with memcpy, which needs no alignment within the block.
float wordAt(const std::array<std::uint8_t, ArrivalLight::kFrameBlockBytes>& block, std::size_t offset) {
  float v = 0;
  std::memcpy(&v, block.data() + offset, 4);
  return v;
}

// The margin in pixels for each size: 50 at 1920x1080, 26 at 960x540, 36 at 1280x800, 23 at
// 800x512 and 19 at 512x512, from the aspect and the height.
TEST(ArrivalLight, TheHarbourMarginCoversTheDecksMotion) {
  struct Case {
    std::uint32_t w, h;
    float margin;
  };
  for (const Case& c :
       {Case{1920, 1080, 50}, Case{960, 540, 26}, Case{1280, 800, 36}, Case{800, 512, 23}, Case{512, 512, 19}}) {
    SCOPED_TRACE(c.w);
    EXPECT_EQ(ArrivalLight::harbourMargin(float(c.w) / float(c.h), c.h), c.margin);
  }
}

TEST(ArrivalLight, TheFrameBlockRollsAndPitchesOnTheBeat) {
  struct Case {
    double beats;
    float roll, pitch;
  };
  // The pitch is 0.012 times the sine of a phase that starts at 1 and, by the 4-beat case, gains
  // 2π/6 in 4 beats, one turn every 24 beats.
  const float restPitch = float(0.012 * std::sin(1.0));
  // Roll is 0 at beat 0 and 0.03 at beat 4; an infinite beat count gives the same roll and pitch
  // as beat 0.
  for (const Case& c : {Case{0, 0, restPitch}, Case{4, 0.03f, float(0.012 * std::sin(2 * M_PI / 6 + 1))},
                        Case{std::numeric_limits<double>::infinity(), 0, restPitch}}) {
    SCOPED_TRACE(c.beats);
    const auto block = ArrivalLight::frameBlock(16.0f / 9, 180, c.beats, 40);
    EXPECT_NEAR(wordAt(block, 32), c.roll, 1e-7f);
    EXPECT_NEAR(wordAt(block, 36), c.pitch, 1e-7f);
    // Offset 12 holds the skip, asked here as 40; offset 20 holds 1.74 for every case.
    EXPECT_EQ(wordAt(block, 12), 31.0f) << "skip is at most 31";
    EXPECT_EQ(wordAt(block, 20), 1.74f);
    // Offset 64 begins flyer 0's place, taken at beat 0 whenever the beat count is not finite.
    EXPECT_EQ(wordAt(block, 64), ArrivalLight::flyer(0, std::isfinite(c.beats) ? c.beats : 0).place[0]);
  }
  // A NaN aspect still writes 1 into the first word.
  EXPECT_EQ(wordAt(ArrivalLight::frameBlock(std::nanf(""), 0, 0, 0), 0), 1.0f);
}

// Over 96 beats each flyer stays between heights 0.035 and 0.36, faces +1 or -1, and keeps
// place[3] within ±1; index -3 gives the same place as flyer 0.
TEST(ArrivalLight, FlyersFaceTheWayTheyCross) {
  for (int i = 0; i < ArrivalLight::kFlyers; ++i) {
    for (double b = 0; b < 96; b += 1.5) {
      const ArrivalLight::Flyer f = ArrivalLight::flyer(i, b);
      EXPECT_GE(f.place[1], 0.035f);
      EXPECT_LE(f.place[1], 0.36f);
      EXPECT_TRUE(f.pose[1] == 1 || f.pose[1] == -1);
      EXPECT_LE(std::abs(f.place[3]), 1.0f);
    }
  }
  EXPECT_EQ(ArrivalLight::flyer(-3, 7).place, ArrivalLight::flyer(0, 7).place);
}

// Skip 0 lists a quarter of the pixels, rounded down but at least 1 (1920x1080 gives 518400, 5x3
// gives 3, 1x1 gives 1), and skip 8 lists every pixel; the quarter picture halves each side
// rounding up, so 5x3 becomes 3x2.
TEST(ArrivalLight, ThePixelListHoldsAQuarterOfThePixels) {
  struct Case {
    std::uint32_t w, h, skip, capacity, quarterW, quarterH;
  };
  for (const Case& c : {Case{1920, 1080, 0, 518400, 960, 540}, Case{1920, 1080, 8, 1920 * 1080, 960, 540},
                        Case{5, 3, 0, 3, 3, 2}, Case{1, 1, 0, 1, 1, 1}}) {
    SCOPED_TRACE(c.w);
    EXPECT_EQ(ArrivalLight::pixelListCapacity(c.w, c.h, c.skip), c.capacity);
    EXPECT_EQ(ArrivalLight::quarterSize(c.w, c.h), (std::array<std::uint32_t, 2>{c.quarterW, c.quarterH}));
  }
}

}  // namespace
}  // namespace lum
