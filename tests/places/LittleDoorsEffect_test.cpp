// The little doors' place without a device: the picture's shape it keeps from a paused frame (and nothing else
// moving), and the block it fills for its picture.
#include <gtest/gtest.h>

#include <cmath>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "places/vol7/LittleDoorsBlock.h"
#include "places/vol7/LittleDoorsBoard.h"
#include "places/vol7/LittleDoorsEffect.h"
#include "CountingSlideshow.h"

namespace lum {
namespace {

// At 16:9 a pixel spans 2 / height. A square picture, a NaN aspect and a negative one all give 4/3
// times that: the first keeps its aspect, the other two read as 1. A height of 0 gives 2 × (4/3),
// as if the picture were one pixel high.
TEST(LittleDoorsEffect, APausedFrameKeepsOnlyThePicturesShape) {
  struct Case {
    float aspect;
    std::uint32_t height;
    float wantAspect;
    float wantPixel;
  };
  const Case cases[] = {
      {16.0f / 9.0f, 1080, 16.0f / 9.0f, 2.0f / 1080},
      {1.0f, 720, 1.0f, 2.0f * (4.0f / 3.0f) / 720},
      {NAN, 720, 1.0f, 2.0f * (4.0f / 3.0f) / 720},
      {-2.0f, 0, 1.0f, 2.0f * (4.0f / 3.0f)},
  };
  testing::CountingSlideshow photos;
  EffectContext context;
  context.photos = &photos;
  LittleDoorsEffect place_;
  ::testing::internal::CaptureStderr();
  // Creation fails without a render device and logs exactly this line. The place is then fed
  // hearings all the same.
  EXPECT_FALSE(place_.create(context)) << "without a device; the slideshow is kept";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "LittleDoorsEffect 1.0: needs a render device.\n");
  for (const Case& c : cases) {
    Hearing hearing;
    hearing.paused = true;
    hearing.aspect = c.aspect;
    hearing.height = c.height;
    hearing.dt = 1.0 / 60;
    // A section event arrives on every paused frame, yet the state must count no section.
    hearing.section = 1;
    place_.hear(hearing);
    EXPECT_FLOAT_EQ(place_.aspect(), c.wantAspect) << c.aspect;
    EXPECT_FLOAT_EQ(place_.pixelScale(), c.wantPixel) << c.aspect << " " << c.height;
  }
  EXPECT_EQ(place_.state().sections, 0) << "no step";
  EXPECT_EQ(photos.advanced, 0) << "no slideshow advance";
  EXPECT_EQ(place_.openings(), 0u);
}

TEST(LittleDoorsBlock, HoldsTheBoardTheDoorsAndTheirReachAt1080p) {
  LittleDoorsState state = LittleDoorsState::seed(3);
  state.pictureDoor = 4;
  state.dancer = 2;
  state.ear.middleLevel = 0.5;
  state.pulseShown = 0.25;
  state.sway = -0.125;
  state.doors[1].opening = 1.2;
  LittleDoorsView view;
  view.aspect = 16.0f / 9.0f;
  view.pixelScale = 2.0f / 1080;
  view.pictureShown = true;
  view.fade = 0.3f;
  view.firstAspect = 2;
  view.friendShown = 7;
  // The block is a flat run of floats read four at a time, one row each.
  std::array<float, LittleDoorsBlock::kFloats> block{};
  LittleDoorsBlock::fill(state, view, block);
  const auto row = [&](std::size_t i) { return std::array<float, 4>{block[i * 4], block[i * 4 + 1], block[i * 4 + 2], block[i * 4 + 3]}; };
  // Row 0 carries the aspect, the pixel scale, the picture flag as 1 and the fade.
  EXPECT_EQ(row(0), (std::array<float, 4>{16.0f / 9.0f, 2.0f / 1080, 1, 0.3f}));
  // Row 1 carries firstAspect, a zero, the picture door and the friend shown.
  EXPECT_EQ(row(1), (std::array<float, 4>{2, 0, 4, 7}));
  EXPECT_NEAR(row(2)[0], 1.5378, 1e-4);
  EXPECT_EQ(row(2)[1], 0.86f);
  EXPECT_NEAR(row(3 + 2)[0], 1.0252, 1e-4);
  EXPECT_NEAR(row(3 + 4)[2], 0.3162, 1e-4);
  // Rows 9 to 14 hold one row per door. This checks the row of picture door 4.
  EXPECT_EQ(row(9 + 4), (std::array<float, 4>{2, 2, 4, float(state.doors[4].friendNumber)}));
  // Rows 15 to 20 hold each door's opening and its variant.
  EXPECT_EQ(row(15 + 1), (std::array<float, 4>{1.2f, 0, 0, float(state.doors[1].variant)}));
  // Rows 21 to 26 are zero except for the dancer's. That row carries the middle level, the pulse,
  // the sway and a 1.
  for (std::size_t k = 0; k < 6; ++k) {
    const std::array<float, 4> dance = row(21 + k);
    if (k == 2) {
      EXPECT_EQ(dance, (std::array<float, 4>{0.5f, 0.25f, -0.125f, 1})) << "the dancer";
    } else {
      EXPECT_EQ(dance, (std::array<float, 4>{})) << k;
    }
  }
  const std::array<float, 4> shut = row(27 + 3);
  const std::array<float, 4> want = {-1.545f, 0.008f, -0.542f, 0.873f};
  // Rows 27 to 32 hold each door's reach. Door 3 is shut here and is checked against fixed values
  // within 2e-3.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(shut[i], want[i], 2e-3) << "door 3's reach, " << i;
  const std::array<float, 4> swung = row(27 + 1);
  const LittleDoorsBoard board = littleDoorsBoard(16.0f / 9.0f);
  // Door 1's reach must equal the board function's result for its 1.2 opening, so the block and
  // the board cannot drift apart.
  EXPECT_EQ(swung, littleDoorReach(board.doors[1], 1.2f, 2.0f / 1080)) << "the reach follows the swing";
  // Row 33 closes the block with the aspect and a 1.
  EXPECT_EQ(row(33), (std::array<float, 4>{16.0f / 9.0f, 1, 0, 0}));
}

}  // namespace
}  // namespace lum
