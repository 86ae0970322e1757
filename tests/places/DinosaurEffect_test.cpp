// The dinosaur's place without a device: the view in front of the block for any picture, a paused frame that
// only refreshes the view, and the measure of how far the drawing jumps in one frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "places/vol7/DinosaurEffect.h"

namespace lum {
namespace {

using Block = DinosaurEffect::Block;

// The first four floats of the block are the view (shown aspect, pixel size, fit and a zero), and
// the rest must match the state's drawing from index 4. The expected numbers keep pixel = 2 /
// (height × fit): 2 / (1080 × 1) = 1/540 at 16:9, and 2 / (1080 × 0.64516) ≈ 0.0028704 for the
// other cases.
TEST(DinosaurEffect, PutsTheViewOfAnyPictureInFront) {
  struct Case {
    float aspect;
    std::uint32_t height;
    float shownAspect;
    float pixel;
    float fit;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // An aspect of 1, 0, -2 or NaN all expect a shown aspect of 1 with the same pixel and fit. A
  // height of 0 expects a pixel of 2, which is what a height of 1 would give.
  const Case cases[] = {
      {1920.0f / 1080, 1080, 1.7777778f, 1.0f / 540, 1},
      {1, 1080, 1, 0.0028704f, 0.64516f},
      {0, 1080, 1, 0.0028704f, 0.64516f},
      {-2, 1080, 1, 0.0028704f, 0.64516f},
      {nan, 1080, 1, 0.0028704f, 0.64516f},
      {4, 0, 4, 2, 1},
  };
  for (const Case& c : cases) {
    DinosaurEffect place;
    Hearing hearing;
    // The frame is paused, yet the view must still follow its aspect and height.
    hearing.paused = true;
    hearing.aspect = c.aspect;
    hearing.height = c.height;
    place.hear(hearing);
    const Block& block = place.block();
    EXPECT_NEAR(block[0], c.shownAspect, 1e-6) << c.aspect;
    EXPECT_NEAR(block[1], c.pixel, 1e-6) << c.aspect << " " << c.height;
    EXPECT_NEAR(block[2], c.fit, 1e-5) << c.aspect;
    EXPECT_EQ(block[3], 0);
    EXPECT_TRUE(std::equal(block.begin() + 4, block.end(), place.state().drawing.begin() + 4));
  }
}

// Thirty unpaused frames with a steady wave and a kick set the drawing going first, so the paused
// frames after them have something to leave alone.
TEST(DinosaurEffect, APausedFrameStepsNothing) {
  DinosaurEffect place;
  std::vector<float> wave(512, 0.3f);
  Hearing hearing;
  hearing.dt = 1.0 / 60;
  hearing.wave = wave;
  hearing.kick = true;
  for (int f = 0; f < 30; ++f) place.hear(hearing);
  const Block before = place.block();
  std::vector<StatLine> statsBefore, statsAfter;
  place.statistics(statsBefore);
  hearing.paused = true;
  for (int f = 0; f < 30; ++f) place.hear(hearing);
  place.statistics(statsAfter);
  EXPECT_TRUE(std::equal(before.begin() + 4, before.end(), place.block().begin() + 4));
  ASSERT_EQ(statsBefore.size(), statsAfter.size());
  for (std::size_t i = 0; i < statsBefore.size(); ++i) {
    EXPECT_EQ(statsBefore[i].count, statsAfter[i].count) << statsBefore[i].name;
    EXPECT_EQ(statsBefore[i].real, statsAfter[i].real) << statsBefore[i].name;
  }
}

// Each case moves one float of the default block, and most expect the absolute change × 540 (0.1 →
// 54, -0.02 → 10.8); the jaw's change of 1 counts only 0.18 of that. An infinite change expects
// 1e6 × 540.
TEST(DinosaurEffect, MeasuresTheLargestMovementAndThePartThatMadeIt) {
  const Block start = DinosaurEffect().block();
  struct Case {
    const char* what;
    std::size_t value;
    float change;
    float pixels;
    std::uint32_t part;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"nothing moved", 0, 0, 0, 0},
      {"the jaw opens by 1", 6 * 4 + 1, 1, 0.18f * 540, 8},
      {"the head moves 0.1", 5 * 4, 0.1f, 54, 1},
      {"the last tail circle drops 0.02", 26 * 4 + 1, -0.02f, 10.8f, 4},
      {"a plate grows 0.01", 40 * 4 + 2, 0.01f, 5.4f, 7},
      {"a foot lifts 0.05", 30 * 4 + 3, 0.05f, 27, 6},
      {"a point that is no number", 3 * 4, inf, 1e6f * 540, 0},
      {"the flier, not there, is not measured", 56 * 4, 0.5f, 0, 0},
      {"the jumper under water is not measured", 57 * 4, 0.5f, 0, 0},
  };
  for (const Case& c : cases) {
    Block after = start;
    after[c.value] += c.change;
    // 99 is a part no case expects, so each call must write the part, 0 included.
    std::uint32_t part = 99;
    EXPECT_NEAR(DinosaurEffect::largestMovement(start, after, &part), c.pixels, c.pixels * 1e-4 + 1e-3) << c.what;
    EXPECT_EQ(part, c.part) << c.what;
  }
  // Ties keep the earlier part; the measure is in pixels at the later block's fit.
  Block tied = start;
  tied[5 * 4] += 0.1f;
  tied[7 * 4] += 0.1f;
  // The later block's fit of 0.5 halves the measure: 0.1 × 540 × 0.5 = 27.
  tied[2] = 0.5f;
  std::uint32_t part = 0;
  EXPECT_NEAR(DinosaurEffect::largestMovement(start, tied, &part), 27, 0.01);
  EXPECT_EQ(part, 1u);
}

}  // namespace
}  // namespace lum
