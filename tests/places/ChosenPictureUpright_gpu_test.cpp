// The busy boxes that show the user's chosen picture, drawn on the software graphics with a picture of blue above
// red: a point high in the picture shows blue and one low in it red. The slideshow's pictures keep their rows
// from the bottom up, unlike the screen, so a toy that read them as it reads its own pictures stood them on
// their heads.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol7/BackhoeEffect.h"
#include "places/vol7/FireEnginesEffect.h"
#include "places/vol7/LatchBoardEffect.h"
#include "places/vol7/LittleDoorsBoard.h"
#include "places/vol7/LittleDoorsEffect.h"
#include "places/vol7/RattlesEffect.h"
#include "TwoPictures.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 90;
constexpr float kAspect = 16.0f / 9.0f;

// A stretch of steady sound at 120 beats a minute: its length, its band level (0 is silence), the section
// number its first frame brings, and whether it carries a drum, a tune and a wave.
struct Stretch {
  double seconds;
  float level;
  std::int32_t section;
  bool music;
};

class ChosenPictureUprightGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  ChosenPictureUprightGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void play(EffectModule& place, const Stretch& stretch) {
    const std::vector<float> bands(192, stretch.level);
    std::vector<float> wave(256);
    for (int frame = 0; frame < int(std::lround(stretch.seconds * 60)); ++frame) {
      for (std::size_t i = 0; i < wave.size(); ++i) {
        wave[i] = stretch.music ? 0.3f * std::sin(0.2f * float(i + std::size_t(frame))) : 0.0f;
      }
      Hearing hearing = screenHearing();
      hearing.wave = wave;
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.dt = 1.0 / 60;
      hearing.beats = beats_;
      hearing.rate = 2;
      hearing.kick = hearing.onset = stretch.music && frame % 30 == 0;
      hearing.melodyVoiced = stretch.music;
      hearing.melodyNote = 60.0f + 3.0f * float(frame / 15 % 4);
      hearing.section = frame == 0 ? stretch.section : 0;
      place.hear(hearing);
      beats_ += 2.0 / 60;
    }
  }

  double beats_ = 0;
};

TEST_F(ChosenPictureUprightGpuTest, EachBusyBoxShowsTheChosenPictureBlueAboveRed) {
  // Each toy with what it hears before its picture shows, and the middle of the picture and a height above and
  // below it still inside it, in scene units: 2 high, x = 0 in the middle, y up.
  struct Case {
    const char* slug;
    std::unique_ptr<EffectModule> (*make)();
    std::vector<Stretch> heard;
    float x, y, reach;
  };
  const LittleDoorsBoard board = littleDoorsBoard(kAspect);
  const std::vector<Case> cases = {
      {"backhoe", makeBackhoe, {{0.1, 0, 0, false}}, 1.35f, 0.05f, 0.08f},
      {"rattles", makeRattles, {{0.1, 0, 0, false}}, 0.15f, 0.76f, 0.12f},
      {"fireengines", makeFireEngines, {{6.5, 0.4f, 0, true}}, -0.5f, 0.5f, 0.12f},  // the picture turns in
      {"latchboard", makeLatchBoard, {{0.5, 0, 0, false}}, 1.12f, 0.55f, 0.2f},
      // Every door opened by a louder section once the door clock has run 40 beats; the picture door is found
      // below.
      {"littledoors", makeLittleDoors, {{21, 0.05f, 0, false}, {25, 0.05f, 1, false}}, 0, 0, 0},
  };
  testing::TwoPictures pictures;
  pictures.current = testing::TwoPictures::twoBands(device(), {20, 20, 230}, {230, 20, 20});
  context_.photos = &pictures;
  for (Case c : cases) {
    beats_ = 0;
    std::unique_ptr<EffectModule> place = c.make();
    ASSERT_TRUE(place->create(context_)) << c.slug;
    for (const Stretch& stretch : c.heard) play(*place, stretch);
    if (auto* doors = dynamic_cast<LittleDoorsEffect*>(place.get())) {
      const std::int32_t door = doors->state().pictureDoor;
      ASSERT_GT(doors->state().doors[std::size_t(door)].opening, 1.2) << "the picture door stands open";
      const LittleDoorPlace& opening = board.doors[std::size_t(door)];
      c.x = opening.x, c.y = opening.y, c.reach = 0.45f * opening.halfHeight;
    }
    const testing::LinearPicture picture = drawAndRead(*place, [] { return nullptr; });
    const testing::LinearPixel high = testing::pixelAtClip(picture, kWidth, kHeight, c.x / kAspect, c.y + c.reach);
    const testing::LinearPixel low = testing::pixelAtClip(picture, kWidth, kHeight, c.x / kAspect, c.y - c.reach);
    EXPECT_GT(high.b, 2 * high.r) << c.slug << ": blue high in the picture";
    EXPECT_GT(low.r, 2 * low.b) << c.slug << ": red low in it";
  }
}

}  // namespace
}  // namespace lum
