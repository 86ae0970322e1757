// The latch board drawn on the software graphics into a small screen picture and read back: in the quiet every
// little door is shut in its own paint and the big door is shut in red; a section's cascade opens the doors on
// the dark rooms and the friends behind them; the user's picture hangs above the big door, fading to the next,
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
};

TEST_F(LatchBoardGpuTest, ShutDoorsShowTheirPaintAndOpenDoorsTheRoomsBehind) {
  const std::unique_ptr<LatchBoardEffect> place = openPlace<LatchBoardEffect>();
  ASSERT_TRUE(place);
  listen(*place, 0.1, false, 0);
  const testing::LinearPicture shut = drawAndRead(*place, [] { return nullptr; });
  // Door 0 sits at (-1.25, 0.42) in red paint, door 1 at (-0.63, 0.42) in blue; the big door at (1.12, -0.35).
  const Pixel red = at(shut, -1.33f, 0.3f);
  EXPECT_GT(red.r, 2 * red.b) << "door 0's red paint";
  const Pixel blue = at(shut, -0.71f, 0.3f);
  EXPECT_GT(blue.b, 2 * blue.r) << "door 1's blue paint";
  const Pixel big = at(shut, 1.12f, -0.5f);
  EXPECT_GT(big.r, 2 * big.g) << "the big door shut in red";

  listen(*place, 4, true, 1);
  ASSERT_GT(place->state().counts.doorsOpened, 0u);
  const testing::LinearPicture opened = drawAndRead(*place, [] { return nullptr; });
  int darkRooms = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    if (place->state().doors[i].mover.position < 1.0) continue;
    // The right part of an opened door's frame shows the dark room, no longer the door's paint.
    const float x = -1.25f + 0.62f * float(i % 3) + 0.17f;
    const float y = i < 3 ? 0.62f : -0.22f;
    const Pixel room = at(opened, x, y);
    darkRooms += room.r + room.g + room.b < 0.8f;
  }
  EXPECT_GT(darkRooms, 0);
  EXPECT_GT(testing::meanDifference(shut, opened), 0.01);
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
    const Pixel shown = at(picture, 1.12f, 0.55f);
    EXPECT_GT(c.red ? shown.r : shown.b, 4 * (c.red ? shown.b : shown.r)) << "fade " << c.fade;
  }
}

}  // namespace
}  // namespace lum
