// The latch board drawn on the software graphics into a small screen picture and read back: in the quiet every
// little door is shut in its own paint and the big door is shut in red under its round arch; a section's cascade
// opens the doors on the dark rooms and the friends behind them; the latches and the mouse are big enough to
// read; the user's picture hangs above the big door, fading to the next, or a painted one when none is chosen,
// and a pause does not move the slideshow on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "testing/LinearPicture.h"
#include "places/vol7/LatchBoardEffect.h"
#include "TwoPictures.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

using Pixel = testing::LinearPixel;

class LatchBoardGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  LatchBoardGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  // `seconds` of sound at 120 beats a minute, the first frame bringing a change of section when asked.
  void listen(LatchBoardEffect& place, double seconds, bool music, std::int32_t section) {
    std::vector<float> wave(256, music ? 0.3f : 0.0f);
    std::vector<float> bands(192, music ? 0.2f : 0.0f);
    for (int frame = 0; frame < int(seconds * 60); ++frame) {
      Hearing hearing = screenHearing();
      hearing.wave = wave;
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.dt = 1.0 / 60;
      hearing.rate = 2;
      hearing.section = frame == 0 ? section : 0;
      place.hear(hearing);
    }
  }

  // Where a point of the board shows at 16:9: the picture is 2 units high, x = 0 in its middle.
  static Pixel at(const testing::LinearPicture& picture, float x, float y) {
    return testing::pixelAtClip(picture, kWidth, kHeight, x / (16.0f / 9.0f), y);
  }

  // How many pixels of the board's box from (x0, y0) to (x1, y1) pass `looks`.
  template <class Looks>
  static int count(const testing::LinearPicture& picture, float x0, float y0, float x1, float y1, Looks looks) {
    const float pixel = 2.0f / float(kHeight);
    int found = 0;
    for (float y = y0; y < y1; y += pixel) {
      for (float x = x0; x < x1; x += pixel) found += looks(at(picture, x, y)) ? 1 : 0;
    }
    return found;
  }
};

bool brass(const Pixel& p) { return p.r > 0.55f && p.g > 0.7f * p.r && p.g < 0.9f * p.r && p.b < 0.5f * p.g; }
bool mouseGrey(const Pixel& p) {
  return p.r > 0.45f && p.r < 0.8f && std::abs(p.r - p.g) < 0.05f && std::abs(p.g - p.b) < 0.05f;
}
bool doorRed(const Pixel& p) { return p.r > 0.35f && p.r > 2 * p.g && p.r > 2 * p.b; }
bool boardTeal(const Pixel& p) { return p.g > p.r && p.b > p.r; }

TEST_F(LatchBoardGpuTest, ShutDoorsShowTheirPaintAndOpenDoorsTheRoomsBehind) {
  const std::unique_ptr<LatchBoardEffect> place = openPlace<LatchBoardEffect>();
  ASSERT_TRUE(place);
  listen(*place, 0.1, false, 0);
  const testing::LinearPicture shut = drawAndRead(*place, [] { return nullptr; });
  // Door 0 sits at (-1.30, 0.45) in red paint, door 1 at (-0.62, 0.45) in blue; the big door at (1.12, -0.40).
  const Pixel red = at(shut, -1.38f, 0.33f);
  EXPECT_GT(red.r, 2 * red.b) << "door 0's red paint";
  const Pixel blue = at(shut, -0.70f, 0.33f);
  EXPECT_GT(blue.b, 2 * blue.r) << "door 1's blue paint";
  const Pixel big = at(shut, 1.12f, -0.5f);
  EXPECT_GT(big.r, 2 * big.g) << "the big door shut in red";
  // Door 0's sliding bolt, shut across its edge, is a brass bar a toy's size, not a sliver.
  EXPECT_GE(count(shut, -1.30f, 0.35f, -0.80f, 0.55f, brass), 65) << "the bolt";
  // Up the big door's middle: red leaf, then the wooden outline over its round top, then the painted board.
  float y = -0.2f;  // above the knocker
  while (y < 0.4f && doorRed(at(shut, 1.12f, y))) y += 0.01f;
  EXPECT_FALSE(boardTeal(at(shut, 1.12f, y + 0.015f))) << "the arch's outline at its top, at " << y;
  EXPECT_TRUE(boardTeal(at(shut, 1.12f, y + 0.08f))) << "the board above the arch";
  EXPECT_TRUE(boardTeal(at(shut, 1.37f, y - 0.02f))) << "the arch rounds off at its shoulders";

  listen(*place, 4, true, 1);
  ASSERT_GT(place->state().counts.doorsOpened, 0u);
  const testing::LinearPicture opened = drawAndRead(*place, [] { return nullptr; });
  int darkRooms = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    if (place->state().doors[i].mover.position < 1.0) continue;
    // The right part of an opened door's frame shows the dark room, no longer the door's paint.
    const float x = -1.30f + 0.68f * float(i % 3) + 0.12f;
    const float y = i < 3 ? 0.66f : -0.24f;
    const Pixel room = at(opened, x, y);
    darkRooms += room.r + room.g + room.b < 0.8f;
  }
  EXPECT_GT(darkRooms, 0);
  EXPECT_GT(testing::meanDifference(shut, opened), 0.01);
}

TEST_F(LatchBoardGpuTest, TheMouseComesOutWholeInFrontOfTheOpenDoor) {
  const std::unique_ptr<LatchBoardEffect> place = openPlace<LatchBoardEffect>();
  ASSERT_TRUE(place);
  // The big door opens on a swell once it has stood shut long enough; the mouse then comes out.
  for (int second = 0; second < 60; ++second) {
    listen(*place, 1, true, 0);
    const LatchBoardState& state = place->state();
    if (state.bigDoor.position > 1.3 && state.mouseOut.position > 0.9 && state.hopHeight < 0.01) break;
  }
  ASSERT_GT(place->state().bigDoor.position, 1.3);
  ASSERT_GT(place->state().mouseOut.position, 0.9);
  const testing::LinearPicture picture = drawAndRead(*place, [] { return nullptr; });
  // Below the friend in the doorway: the mouse's grey body and head, about 14 by 9 pixels and more.
  EXPECT_GE(count(picture, 0.75f, -0.95f, 1.55f, -0.62f, mouseGrey), 160);
}

TEST_F(LatchBoardGpuTest, WithoutAChosenPictureTheFrameHoldsAPaintedOne) {
  const std::unique_ptr<LatchBoardEffect> place = openPlace<LatchBoardEffect>();
  ASSERT_TRUE(place);
  listen(*place, 0.1, false, 0);
  const testing::LinearPicture picture = drawAndRead(*place, [] { return nullptr; });
  // The frame's upper right holds a yellow sun, its upper left a blue sky, its foot green hills.
  const Pixel sun = at(picture, 1.24f, 0.69f);
  EXPECT_GT(sun.r, 0.6f);
  EXPECT_LT(sun.b, 0.5f * sun.g) << "the sun";
  const Pixel sky = at(picture, 0.92f, 0.74f);
  EXPECT_GT(sky.b, sky.r + 0.1f) << "the sky";
  const Pixel hill = at(picture, 1.12f, 0.44f);
  EXPECT_GT(hill.g, 1.3f * hill.r) << "the hills";
  EXPECT_GT(hill.g, 1.3f * hill.b);
}

TEST_F(LatchBoardGpuTest, HangsThePictureFadingToTheNextAndPausesTheSlideshow) {
  testing::TwoPictures pictures;
  pictures.current = testing::TwoPictures::plain(device(), 230, 20, 20);
  pictures.incoming = testing::TwoPictures::plain(device(), 20, 20, 230);
  context_.photos = &pictures;
  const std::unique_ptr<LatchBoardEffect> place = openPlace<LatchBoardEffect>();
  ASSERT_TRUE(place);
  listen(*place, 0.5, false, 0);
  EXPECT_NEAR(pictures.advanced, 0.5, 1e-9);
  Hearing paused = screenHearing();
  paused.paused = true;
  paused.dt = 1.0 / 60;
  place->hear(paused);
  EXPECT_NEAR(pictures.advanced, 0.5, 1e-9) << "a paused frame does not move the slideshow on";
  struct Case {
    float fade;
    bool red;
  };
  for (const Case c : {Case{0, true}, Case{1, false}}) {
    pictures.fade = c.fade;
    const testing::LinearPicture picture = drawAndRead(*place, [] { return nullptr; });
    const Pixel shown = at(picture, 1.12f, 0.60f);
    EXPECT_GT(c.red ? shown.r : shown.b, 4 * (c.red ? shown.b : shown.r)) << "fade " << c.fade;
  }
}

}  // namespace
}  // namespace lum
