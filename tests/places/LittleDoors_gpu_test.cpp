// The little doors on the software graphics: shut doors in their paint in the quiet, open ones showing their
// rooms after a section; the user's picture behind the picture door, fading to the next; and the handshake
// that keeps the slideshow and the friend deck in step with the picture door, with each opening reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "os/Log.h"
#include "places/PlaceScreenTest.h"
#include "places/vol7/LittleDoorsBoard.h"
#include "places/vol7/LittleDoorsEffect.h"
#include "testing/LinearPicture.h"
#include "CountingSlideshow.h"
#include "TwoPictures.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

using Pixel = testing::LinearPixel;

class LittleDoorsGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  LittleDoorsGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  // Frames of steady sound at 120 beats a minute (silence at level 0); `section` comes with the first frame.
  void play(LittleDoorsEffect& place, double seconds, float level, std::int32_t section = 0) {
    const std::vector<float> bands(192, level);
    for (int frame = 0; frame < int(std::lround(seconds * 60)); ++frame) {
      Hearing hearing = screenHearing();
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.beats = beats_;
      hearing.rate = 2;
      hearing.dt = 1.0 / 60;
      hearing.section = frame == 0 ? section : 0;
      place.hear(hearing);
      beats_ += 2.0 / 60;
    }
  }

  // Opens every door with a louder section once the door clock has run 40 beats.
  void openAll(LittleDoorsEffect& place) {
    play(place, 21, 0.05f);
    play(place, 25, 0.05f, 1);
  }

  // A quieter section shuts every door; the music then stops so that no beat knocks a door ajar while the
  // picture door comes to rest.
  void quietDown(LittleDoorsEffect& place) {
    play(place, 1, 0.05f, 2);
    play(place, 10, 0);
  }

  // Where a point of the board shows at 16:9: the picture is 2 units high, x = 0 in its middle.
  static Pixel at(const testing::LinearPicture& picture, float x, float y) {
    return testing::pixelAtClip(picture, kWidth, kHeight, x / (16.0f / 9.0f), y);
  }

  static Pixel centreOf(const testing::LinearPicture& picture, std::int32_t door) {
    const LittleDoorPlace place = littleDoorsBoard(16.0f / 9.0f).doors[std::size_t(door)];
    return at(picture, place.x, place.y - 0.5f * place.halfHeight);
  }

  double beats_ = 0;
};

TEST_F(LittleDoorsGpuTest, ShutDoorsShowTheirPaintAndOpenDoorsTheirRooms) {
  const std::unique_ptr<LittleDoorsEffect> place = openPlace<LittleDoorsEffect>();
  ASSERT_TRUE(place);
  play(*place, 0.1, 0);
  const testing::LinearPicture shut = drawAndRead(*place, [] { return nullptr; });
  const Pixel red = centreOf(shut, 0);
  EXPECT_GT(red.r, 2 * red.b) << "door 0 in red";
  const Pixel blue = centreOf(shut, 2);
  EXPECT_GT(blue.b, 2 * blue.r) << "door 2 in blue";
  const Pixel green = centreOf(shut, 3);
  EXPECT_GT(green.g, 1.5f * green.r) << "door 3 in green";

  openAll(*place);
  const testing::LinearPicture opened = drawAndRead(*place, [] { return nullptr; });
  int rooms = 0;
  for (std::int32_t k = 0; k < 6; ++k) {
    if (place->state().doors[std::size_t(k)].opening < 1.2) continue;
    const Pixel was = centreOf(shut, k), now = centreOf(opened, k);
    rooms += std::fabs(was.r - now.r) + std::fabs(was.g - now.g) + std::fabs(was.b - now.b) > 0.1f;
  }
  EXPECT_GE(rooms, 4) << "the opened doors show what stands behind them";
}

// A door swung wide on an outer hinge shows past the board's edge as its own painted panel, not a grey slab.
TEST_F(LittleDoorsGpuTest, ADoorSwungWideShowsItsOwnPaint) {
  const std::unique_ptr<LittleDoorsEffect> place = openPlace<LittleDoorsEffect>();
  ASSERT_TRUE(place);
  openAll(*place);
  const testing::LinearPicture opened = drawAndRead(*place, [] { return nullptr; });
  const LittleDoorsBoard board = littleDoorsBoard(16.0f / 9.0f);
  struct Case {
    std::int32_t door;
    float side;  // -1 hinged on its left edge, +1 on its right
    bool (*painted)(const Pixel&);
  };
  const Case cases[] = {
      {0, -1, [](const Pixel& p) { return p.r > 1.6f * p.g && p.r > 1.6f * p.b; }},  // red
      {3, -1, [](const Pixel& p) { return p.g > 1.3f * p.r && p.g > 1.3f * p.b; }},  // green
      {2, +1, [](const Pixel& p) { return p.b > 1.3f * p.r && p.b > 1.1f * p.g; }},  // blue
      {5, +1, [](const Pixel& p) { return p.b > 1.3f * p.g && p.r > 1.2f * p.g; }},  // violet
  };
  for (const Case& c : cases) {
    const float angle = float(place->state().doors[std::size_t(c.door)].opening);
    ASSERT_GT(angle, 1.2f) << c.door;
    const LittleDoorPlace door = board.doors[std::size_t(c.door)];
    // The hinge and the panel's far edge, swung towards the eye five units off and seen in perspective.
    const float span = 2 * (door.halfWidth + 0.028f);
    const float hinge = door.x + c.side * span / 2;
    const float far = (hinge - c.side * span * std::cos(angle)) * 5 / (5 - span * std::sin(angle));
    const Pixel panel = at(opened, 0.5f * (hinge + far), door.y);
    EXPECT_TRUE(c.painted(panel)) << "door " << c.door << " at " << 0.5f * (hinge + far) << ": " << panel.r << " "
                                  << panel.g << " " << panel.b;
  }
}

TEST_F(LittleDoorsGpuTest, ThePictureStandsBehindThePictureDoorFadingToTheNext) {
  testing::TwoPictures pictures;
  pictures.current = testing::TwoPictures::plain(device(), 230, 20, 20);
  pictures.incoming = testing::TwoPictures::plain(device(), 20, 20, 230);
  context_.photos = &pictures;
  const std::unique_ptr<LittleDoorsEffect> place = openPlace<LittleDoorsEffect>();
  ASSERT_TRUE(place);
  openAll(*place);
  const std::int32_t door = place->state().pictureDoor;
  ASSERT_GT(place->state().doors[std::size_t(door)].opening, 1.2);
  struct Case {
    float fade;
    bool red;
  };
  for (const Case c : {Case{0, true}, Case{1, false}}) {
    pictures.fade = c.fade;
    const testing::LinearPicture picture = drawAndRead(*place, [] { return nullptr; });
    const Pixel shown = centreOf(picture, door);
    EXPECT_GT(c.red ? shown.r : shown.b, 4 * (c.red ? shown.b : shown.r)) << "fade " << c.fade;
  }
}

TEST_F(LittleDoorsGpuTest, WithoutPicturesThePictureDoorShowsAMakeBelieveFriendThatMovesOnEachClosing) {
  const std::unique_ptr<LittleDoorsEffect> place = openPlace<LittleDoorsEffect>();
  ASSERT_TRUE(place);
  const std::int32_t before = place->friends().shown;
  setVerbose(true);
  ::testing::internal::CaptureStdout();
  openAll(*place);
  const std::string said = ::testing::internal::GetCapturedStdout();
  setVerbose(false);
  EXPECT_NE(said.find("LittleDoorsEffect 1.0: opening 1, door "), std::string::npos) << said;
  EXPECT_NE(said.find(", make-believe " + std::to_string(before) + "\n"), std::string::npos) << said;
  const std::uint32_t openings = place->openings();
  EXPECT_GE(openings, 6u) << "every door opened after the section";
  quietDown(*place);
  ASSERT_EQ(place->state().closings, 1);
  EXPECT_NE(place->friends().shown, before) << "the deck moves on when the picture door has come to rest shut";
  EXPECT_EQ(place->friends().next, place->friends().shown);
  EXPECT_EQ(place->friends().fade, 0);
  EXPECT_EQ(place->openings(), openings) << "doors at rest are not reported again";
}

TEST_F(LittleDoorsGpuTest, TheSlideshowFollowsThePictureDoor) {
  testing::CountingSlideshow photos;
  photos.current = testing::TwoPictures::plain(device(), 230, 20, 20);
  photos.next = testing::TwoPictures::plain(device(), 20, 20, 230);
  context_.photos = &photos;
  const std::unique_ptr<LittleDoorsEffect> place = openPlace<LittleDoorsEffect>();
  ASSERT_TRUE(place);
  setVerbose(true);
  ::testing::internal::CaptureStdout();
  openAll(*place);
  const std::string said = ::testing::internal::GetCapturedStdout();
  setVerbose(false);
  EXPECT_NE(said.find(", picture /pictures/a.png\n"), std::string::npos) << said;
  EXPECT_GT(photos.nudges, 0) << "the following picture is readied while the picture door stands open";
  EXPECT_EQ(photos.steps, 0);
  EXPECT_NEAR(photos.advanced, 46.0, 1e-6);
  quietDown(*place);
  EXPECT_EQ(photos.steps, 1) << "one step when the picture door has come to rest shut";
  EXPECT_TRUE(place->awaitingPicture());
  const int nudges = photos.nudges;
  photos.incoming = true;
  play(*place, 1.0 / 60, 0);
  EXPECT_TRUE(place->pictureArrived()) << "the asked-for picture stands behind the picture door as it fades in";
  photos.incoming = false;
  EXPECT_EQ(photos.nudges, nudges) << "no nudge while a picture is awaited";
  openAll(*place);
  EXPECT_FALSE(place->awaitingPicture()) << "ends when the picture door stands open with no change under way";
  EXPECT_FALSE(place->pictureArrived());
  EXPECT_GT(photos.nudges, nudges);
}

}  // namespace
}  // namespace lum
